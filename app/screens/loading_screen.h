#pragma once
// What the window shows while the start-up runs: a spinner and, under it,
// the current step ("正在连接服务器…"), following every change of the step.
#include <memory>
#include <string>

#include "app/components/shell/screen.h"
#include "app/runtime/observable.h"
#include "app/screens/activity_spinner.h"

namespace app {

class LoadingScreen : public Screen {
 public:
  // `status` holds a translation key; "" shows the spinner alone.
  explicit LoadingScreen(std::shared_ptr<Observable<std::string>> status);

  // The status line as shown ("" when hidden).
  Glib::ustring statusText() const;

 private:
  void showStatus();

  std::shared_ptr<Observable<std::string>> status_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  ActivitySpinner spinner_{20};
  Gtk::Label line_;
};

}  // namespace app
