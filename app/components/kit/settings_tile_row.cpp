/*
 * Lays out the icon and label that start a settings row; derived or owning code packs the right
 * end afterwards and has to show it itself.
 */
#include "app/components/kit/settings_tile_row.h"

namespace app {

namespace {
constexpr int kIconSize = 20;
constexpr int kSpacing = 12;
constexpr int kHorizontal = 16, kVertical = 13;
}  // namespace

SettingsTileRow::SettingsTileRow(const std::string& icon, const Glib::ustring& label,
                                 bool labelFillsRow)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, kSpacing), icon_(icon, kIconSize), label_(label) {
  get_style_context()->add_class("oc-tile");
  set_margin_start(kHorizontal);
  set_margin_end(kHorizontal);
  set_margin_top(kVertical);
  set_margin_bottom(kVertical);
  icon_.get_style_context()->add_class("oc-muted");
  label_.get_style_context()->add_class("oc-tile-label");
  label_.set_xalign(0);
  pack_start(icon_, Gtk::PACK_SHRINK);
  // A label that does not fill the row is never shortened, which leaves the widget packed after it
  // to give way.
  if (labelFillsRow) label_.set_ellipsize(Pango::ELLIPSIZE_END);
  pack_start(label_, labelFillsRow ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
  show_all_children();
}

}  // namespace app
