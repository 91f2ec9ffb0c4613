#pragma once
// The sign-in screen: e-mail and password, sent to the panel; the session
// token it returns is stored and the screen gives way to the dashboard. It
// also leads to registration and password reset.
#include <gtkmm.h>

#include <string>

#include "app/components/kit/auth_form_layout.h"
#include "app/components/kit/ios_style_input.h"
#include "app/components/shell/screen.h"
#include "app/runtime/task.h"
#include "app/screens/auth/icon_text_link.h"

namespace app {

class AppServices;

class LoginScreen : public Screen {
 public:
  explicit LoginScreen(AppServices& services);
  ~LoginScreen() override;

  // The e-mail field: the user starts typing at once.
  Gtk::Widget* initialFocus() override { return &emailInput_.entry(); }

  // True while a sign-in request runs.
  bool busy() const { return busy_; }

 private:
  // The submit action (the button, or Enter in the password field): nothing
  // while a sign-in runs; empty fields only get a notice.
  void _login();
  Task<void> signIn(std::string email, std::string password);
  void setBusy(bool busy);
  void openRegistration();
  void openPasswordReset();

  // The fields' texts: they live as long as the screen.
  Glib::RefPtr<Gtk::EntryBuffer> email_ = Gtk::EntryBuffer::create();
  Glib::RefPtr<Gtk::EntryBuffer> password_ = Gtk::EntryBuffer::create();
  AppServices& services_;
  bool busy_ = false;

  IosStyleInput emailInput_;
  IosStyleInput passwordInput_;
  Gtk::Box links_{Gtk::ORIENTATION_VERTICAL};
  IconTextLink registerLink_;
  IconTextLink forgotLink_;
  AuthFormLayout form_;
};

}  // namespace app
