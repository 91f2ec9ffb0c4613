#pragma once
// A settings row that does something: icon, label across the free width and
// a right chevron; while `loading`, a small spinner instead of the chevron
// and the row takes no taps.
#include <gtkmm.h>

#include "app/components/kit/pressable.h"
#include "app/components/kit/settings_tile_row.h"

namespace app {

class SettingsActionTile : public Pressable {
 public:
  SettingsActionTile(const std::string& icon, const Glib::ustring& label, Callback onTap,
                     bool loading = false);

  void setLoading(bool loading);
  bool loading() const { return loading_; }

 private:
  Gtk::Stack slot_;
  Icon chevron_;
  Gtk::Spinner spinner_;
  bool loading_ = false;
};

}  // namespace app
