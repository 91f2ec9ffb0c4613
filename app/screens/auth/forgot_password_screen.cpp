#include "app/screens/auth/forgot_password_screen.h"

#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/services/app_services.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {
constexpr int kFieldGap = 16;
}  // namespace

ForgotPasswordScreen::ForgotPasswordScreen(AppServices& services)
    : services_(services),
      emailInput_(tr("auth.email_hint"), false, TextInputAction::Next, KeyboardKind::Email, email_),
      code_(services.panel(), lifetime(),
            [this]() -> std::optional<std::string> {
              std::string email(trimmed(email_->get_text().raw()));
              if (email.empty()) return std::nullopt;
              return email;
            }),
      passwordInput_(tr("auth.new_password_hint"), true, TextInputAction::Next, std::nullopt,
                     password_),
      confirmationInput_(tr("auth.confirm_password_hint"), true, TextInputAction::Done,
                         std::nullopt, confirmation_, [this](const Glib::ustring&) { _reset(); }),
      form_(tr("auth.reset_password"), tr("auth.reset_subtitle"),
            {&emailInput_, &code_, &passwordInput_, &confirmationInput_}, tr("auth.reset_button"),
            [this] { _reset(); },
            [this] {
              if (mounted()) Shell::of(*this).navigator().pop();
            }) {
  for (Gtk::Widget* below : std::initializer_list<Gtk::Widget*>{&code_, &passwordInput_,
                                                                 &confirmationInput_}) {
    below->set_margin_top(kFieldGap);
  }
  pack_start(form_, Gtk::PACK_EXPAND_WIDGET);
  form_.show();
}

ForgotPasswordScreen::~ForgotPasswordScreen() = default;

void ForgotPasswordScreen::_reset() {
  if (busy_) return;
  const std::string email(trimmed(email_->get_text().raw()));
  const std::string code = code_.code();
  const std::string password = password_->get_text();
  const std::string confirmation = confirmation_->get_text();
  if (email.empty() || code.empty() || password.empty()) {
    AppToast::error(*this, tr("auth.fill_all_fields"));
    return;
  }
  if (password != confirmation) {
    AppToast::error(*this, tr("auth.password_mismatch"));
    return;
  }
  setBusy(true);
  detach(reset(email, code, password));
}

Task<void> ForgotPasswordScreen::reset(std::string email, std::string code, std::string password) {
  const Lifetime::Guard alive = lifetime().guard();
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> resetting = services_.panel().client().post(
        "passport/auth/forget", {{"email", email}, {"password", password}, {"email_code", code}});
    co_await resetting;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Auth] reset password failed: ") + e.what());
    failure = extractErrorMessage(e, "auth.reset_retry");
  }
  if (!alive) co_return;
  if (failure) {
    setBusy(false);
    AppToast::error(*this, *failure);
    co_return;
  }
  AppToast::success(*this, tr("auth.password_reset_ok"));
  Shell::of(*this).navigator().pop();
}

void ForgotPasswordScreen::setBusy(bool busy) {
  busy_ = busy;
  form_.setLoading(busy);
}

}  // namespace app
