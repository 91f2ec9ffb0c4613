#include "app/components/kit/settings_info_tile.h"

namespace app {

SettingsInfoTile::SettingsInfoTile(const std::string& icon, const Glib::ustring& label,
                                   const Glib::ustring& value)
    : SettingsTileRow(icon, label, false), value_(value) {
  value_.get_style_context()->add_class("oc-tile-value");
  // The value takes the free space and gives way first when space runs out
  // (a long e-mail address).
  value_.set_hexpand(true);
  value_.set_xalign(1);
  value_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  value_.set_selectable(false);
  pack_start(value_, Gtk::PACK_EXPAND_WIDGET);
  value_.show();
}

}  // namespace app
