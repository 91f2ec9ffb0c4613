#pragma once
// The common start of the settings rows: a muted 20 icon, 12 space and the
// label, inside 16 × 13 of inner space. The row kinds add their ends.
#include <gtkmm.h>

#include "app/components/kit/icon.h"

namespace app {

class SettingsTileRow : public Gtk::Box {
 public:
  // `labelFillsRow`: the label takes the free width (and is cut short with
  // "…" when there is too little).
  SettingsTileRow(const std::string& icon, const Glib::ustring& label, bool labelFillsRow);

  Gtk::Label& label() { return label_; }

 private:
  Icon icon_;
  Gtk::Label label_;
};

}  // namespace app
