#pragma once
// A list row that is one choice among its list's rows (a node of the node
// sheet): assistive tools see a radio item, checked while it is the chosen
// one, with a "click" action that activates it as Enter does.
#include <gtkmm.h>

#include <optional>

#include "app/components/kit/accessible_face.h"

namespace app {

class RadioRow : public Gtk::ListBoxRow, public AccessibleFace {
 public:
  RadioRow();

  void setChecked(bool checked);
  // Without a name, the texts of the labels inside; the description is what
  // the owner sets (a latency the labels do not say).
  void setAccessibleName(const Glib::ustring& name);
  void setAccessibleDescription(const Glib::ustring& description);

  Glib::ustring accessibleName() override;
  Glib::ustring accessibleDescription() override { return description_; }
  std::optional<bool> checked() const override { return checked_; }
  std::optional<bool> selected() const override { return std::nullopt; }
  bool busy() const override { return false; }
  bool active() const override { return is_sensitive(); }
  bool tapByKey() override;

 private:
  bool checked_ = false;
  std::optional<Glib::ustring> name_;
  Glib::ustring description_;
};

}  // namespace app
