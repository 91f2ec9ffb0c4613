#pragma once
// Registration, pushed from the sign-in screen. The form follows the panel's
// public settings (e-mail code, forced invite, allowed e-mail domains); a
// new account is signed in at once and lands on the dashboard.
#include <gtkmm.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/auth_form_layout.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/ios_style_input.h"
#include "app/components/kit/pressable.h"
#include "app/components/shell/screen.h"
#include "app/runtime/task.h"
#include "app/screens/auth/email_code_row.h"

namespace app {

class AppServices;

// What the panel's public settings ask of a registration.
struct RegistrationRules {
  bool emailVerify = false;           // "is_email_verify" is the integer 1
  bool inviteForced = true;           // "is_invite_force" is anything but the integer 0
  std::vector<std::string> suffixes;  // "email_whitelist_suffix": the texts of a list

  static RegistrationRules from(const nlohmann::json& guestConfig);
};

class RegisterScreen : public Screen {
 public:
  // `guestConfig`: the panel's public settings, by default those fetched
  // while the panel address was found.
  explicit RegisterScreen(AppServices& services, nlohmann::json guestConfig = nullptr);
  ~RegisterScreen() override;

  // The e-mail field: the user starts typing at once.
  Gtk::Widget* initialFocus() override { return &emailInput_.entry(); }

  bool busy() const { return busy_; }
  const RegistrationRules& rules() const { return rules_; }
  // The address registration and the code go to; none while the field is blank.
  std::optional<std::string> _buildEmail() const;

 private:
  void _register();
  Task<void> registerAccount(nlohmann::json body, std::string email, std::string password);
  void setBusy(bool busy);
  void chooseSuffix();
  Task<void> pickSuffix();
  const std::string& selectedSuffix() const;

  AppServices& services_;
  RegistrationRules rules_;
  std::optional<std::string> suffix_;
  bool busy_ = false;

  Glib::RefPtr<Gtk::EntryBuffer> email_ = Gtk::EntryBuffer::create();
  Glib::RefPtr<Gtk::EntryBuffer> password_ = Gtk::EntryBuffer::create();
  Glib::RefPtr<Gtk::EntryBuffer> confirmation_ = Gtk::EntryBuffer::create();
  Glib::RefPtr<Gtk::EntryBuffer> invite_ = Gtk::EntryBuffer::create();

  Gtk::Box emailRow_{Gtk::ORIENTATION_HORIZONTAL};
  IosStyleInput emailInput_;
  Gtk::Box suffixFace_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label suffixLabel_;
  Icon suffixArrow_;
  std::unique_ptr<Pressable> suffixBox_;  // only with a suffix list
  std::unique_ptr<EmailCodeRow> code_;    // only with e-mail verification
  IosStyleInput passwordInput_;
  IosStyleInput confirmationInput_;
  IosStyleInput inviteInput_;
  AuthFormLayout form_;
};

}  // namespace app
