#pragma once
// Password reset, pushed from the sign-in screen: a code mailed to the
// address proves the account is the user's, and a new password replaces the
// old one. Success leads back to the sign-in form.
#include <gtkmm.h>

#include <string>

#include "app/components/kit/auth_form_layout.h"
#include "app/components/kit/ios_style_input.h"
#include "app/components/shell/screen.h"
#include "app/runtime/task.h"
#include "app/screens/auth/email_code_row.h"

namespace app {

class AppServices;

class ForgotPasswordScreen : public Screen {
 public:
  explicit ForgotPasswordScreen(AppServices& services);
  ~ForgotPasswordScreen() override;

  // The e-mail field: the user starts typing at once.
  Gtk::Widget* initialFocus() override { return &emailInput_.entry(); }

  bool busy() const { return busy_; }

 private:
  void _reset();
  Task<void> reset(std::string email, std::string code, std::string password);
  void setBusy(bool busy);

  AppServices& services_;
  bool busy_ = false;
  Glib::RefPtr<Gtk::EntryBuffer> email_ = Gtk::EntryBuffer::create();
  Glib::RefPtr<Gtk::EntryBuffer> password_ = Gtk::EntryBuffer::create();
  Glib::RefPtr<Gtk::EntryBuffer> confirmation_ = Gtk::EntryBuffer::create();

  IosStyleInput emailInput_;
  EmailCodeRow code_;
  IosStyleInput passwordInput_;
  IosStyleInput confirmationInput_;
  AuthFormLayout form_;
};

}  // namespace app
