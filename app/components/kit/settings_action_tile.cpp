#include "app/components/kit/settings_action_tile.h"

namespace app {

namespace {
constexpr int kSlotSize = 24;
constexpr int kChevronSize = 20;
constexpr int kSpinnerSize = 20;  // radius 10
}  // namespace

SettingsActionTile::SettingsActionTile(const std::string& icon, const Glib::ustring& label,
                                       Callback onTap, bool loading)
    : Glib::ObjectBase(kTypeName),
      Pressable(*Gtk::make_managed<SettingsTileRow>(icon, label, true), std::move(onTap), !loading),
      chevron_("chevron_right", kChevronSize) {
  chevron_.get_style_context()->add_class("oc-outline-text");
  spinner_.set_size_request(kSpinnerSize, kSpinnerSize);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  slot_.set_size_request(kSlotSize, kSlotSize);
  slot_.add(chevron_, "chevron");
  slot_.add(spinner_, "spinner");
  static_cast<SettingsTileRow*>(get_child())->pack_end(slot_, Gtk::PACK_SHRINK);
  slot_.show_all();
  setAccessibleName(label);
  setLoading(loading);
}

void SettingsActionTile::setLoading(bool loading) {
  loading_ = loading;
  if (loading) {
    slot_.set_visible_child(spinner_);
    spinner_.start();
  } else {
    spinner_.stop();
    slot_.set_visible_child(chevron_);
  }
  setEnabled(!loading);
}

}  // namespace app
