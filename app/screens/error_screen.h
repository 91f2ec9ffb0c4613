#pragma once
// Shown when no panel could be reached at start-up: what went wrong, what the
// user can check, and the ways on: retry, live chat (when the build has it),
// the log for support, and closing the program.
#include <functional>
#include <memory>
#include <string>

#include "app/components/kit/app_button.h"
#include "app/components/kit/icon.h"
#include "app/components/shell/screen.h"
#include "app/screens/tinted_box.h"

namespace app {

class ErrorScreen : public Screen {
 public:
  // `message` is already translated. `closeApp` ends the program at once,
  // without the clean-up of an exit request.
  ErrorScreen(std::string message, std::function<void()> retry, std::function<void()> closeApp);

 private:
  void addTip(const std::string& key);
  void addButton(AppButton& button);
  // Hands the log to support: compressed onto the clipboard.
  void _copyLog();
  void _contactSupport();

  Gtk::ScrolledWindow scroller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Icon icon_{"wifi_off", 56};
  Gtk::Label title_;
  Gtk::Label message_;
  TintedBox tips_;
  Gtk::Label tipsHeading_;
  AppButton retry_;
  std::unique_ptr<AppButton> contact_;  // only with live chat
  AppButton copyLog_;
  AppButton close_;
};

}  // namespace app
