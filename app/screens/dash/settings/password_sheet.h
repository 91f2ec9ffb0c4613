#pragma once
// The password change: the current password and the new one twice, each
// in a PasswordField, checked here (trimmed, none empty, the new ones
// equal) before "user/changePassword" is asked.
#include <gtkmm.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/components/kit/app_button.h"
#include "app/components/shell/sheet_layer.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/password_field.h"
#include "app/services/http/http_client.h"

namespace app {

// What is wrong with the texts as typed (a translation key), or none.
std::optional<std::string_view> passwordProblem(std::string_view oldPassword,
                                                std::string_view newPassword,
                                                std::string_view confirmation);

class PasswordSheet : public Gtk::Box {
 public:
  PasswordSheet(HttpClient panel, SheetHandle& handle);
  ~PasswordSheet() override;

  void submit();
  bool submitting() const { return submitting_; }
  PasswordField& field(int index) { return *fields_[index]; }
  AppButton& button() { return confirm_; }

 private:
  Task<void> send(std::string oldPassword, std::string newPassword);
  void setSubmitting(bool submitting);

  HttpClient panel_;
  SheetHandle& handle_;
  bool submitting_ = false;
  Gtk::Label title_;
  std::unique_ptr<PasswordField> fields_[3];
  AppButton confirm_;
  Lifetime lifetime_;
};

// Opens the sheet over the view holding `context`, with empty fields;
// completes when it has closed.
Task<void> _showChangePasswordSheet(Gtk::Widget& context, HttpClient panel);

}  // namespace app
