#pragma once
// A settings row that only informs: icon, label and, at the right end, the
// value in the muted colour. No action.
#include <gtkmm.h>

#include "app/components/kit/settings_tile_row.h"

namespace app {

class SettingsInfoTile : public SettingsTileRow {
 public:
  SettingsInfoTile(const std::string& icon, const Glib::ustring& label, const Glib::ustring& value);

  void setValue(const Glib::ustring& value) { value_.set_text(value); }
  Glib::ustring value() const { return value_.get_text(); }

 private:
  Gtk::Label value_;
};

}  // namespace app
