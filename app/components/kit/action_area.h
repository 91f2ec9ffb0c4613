#pragma once
// An area its owner makes tappable with a pointer gesture of its own (a
// sheet's dimmed backdrop): to assistive tools a push button whose "click"
// runs the same action, named by a translation key in the current language.
// It takes no key focus: keyboard users have the owner's key for it.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/kit/accessible_face.h"

namespace app {

class ActionArea : public Gtk::EventBox, public AccessibleFace {
 public:
  ActionArea(std::string nameKey, std::function<void()> onAction);

  Glib::ustring accessibleName() override;
  Glib::ustring accessibleDescription() override { return {}; }
  std::optional<bool> checked() const override { return std::nullopt; }
  std::optional<bool> selected() const override { return std::nullopt; }
  bool busy() const override { return false; }
  bool active() const override { return onAction_ != nullptr; }
  bool tapByKey() override;

 private:
  std::string nameKey_;
  std::function<void()> onAction_;
};

}  // namespace app
