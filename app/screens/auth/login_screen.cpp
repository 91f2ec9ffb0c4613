#include "app/screens/auth/login_screen.h"

#include <exception>
#include <memory>
#include <optional>

#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/app_title.h"
#include "app/screens/auth/forgot_password_screen.h"
#include "app/screens/auth/panel_sign_in.h"
#include "app/screens/auth/register_screen.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/services/app_services.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {

constexpr int kFieldGap = 16;
constexpr int kLinksGap = 12;

}  // namespace

LoginScreen::LoginScreen(AppServices& services)
    : services_(services),
      emailInput_(tr("auth.email_hint"), false, TextInputAction::Next, KeyboardKind::Email, email_),
      passwordInput_(tr("auth.password_hint"), true, TextInputAction::Done, std::nullopt, password_,
                     [this](const Glib::ustring&) { _login(); }),
      registerLink_("person_add", tr("auth.no_account_question"), [this] { openRegistration(); }),
      forgotLink_("info", tr("auth.forgot_password_question"), [this] { openPasswordReset(); }),
      form_(tr("auth.login_title", _appTitle()), tr("auth.login_subtitle"),
            {&emailInput_, &passwordInput_, &links_}, tr("auth.login_button"),
            [this] { _login(); }) {
  passwordInput_.set_margin_top(kFieldGap);
  links_.set_margin_top(kLinksGap);
  links_.pack_start(registerLink_, Gtk::PACK_SHRINK);
  links_.pack_start(forgotLink_, Gtk::PACK_SHRINK);
  links_.show_all();
  pack_start(form_, Gtk::PACK_EXPAND_WIDGET);
  form_.show();
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::_login() {
  if (busy_) return;
  const std::string email(trimmed(email_->get_text().raw()));
  // Spaces may belong to a password: it is sent exactly as typed.
  const std::string password = password_->get_text();
  // An email of blanks alone is trimmed to nothing and stops here, while a password of blanks
  // passes.
  if (email.empty() || password.empty()) {
    AppToast::error(*this, tr("auth.enter_email_password"));
    return;
  }
  // Set before the task starts: tasks are eager, so signIn runs up to its first real wait inside
  // the call below and may already have cleared the flag on failure.
  setBusy(true);
  appLogger.info("[Auth] attempting login, account: " + email);
  detach(signIn(email, password));
}

Task<void> LoginScreen::signIn(std::string email, std::string password) {
  const Lifetime::Guard alive = lifetime().guard();
  // The session outlives the screen: a sign-in that ends after the screen
  // went away still keeps its token.
  PanelSession& panel = services_.panel();
  std::optional<std::string> failure;
  try {
    Task<void> signingIn = signInToPanel(panel, email, password);
    co_await signingIn;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Auth] login failed: ") + e.what());
    failure = extractErrorMessage(e, "auth.login_check_credentials");
  }
  if (!alive) co_return;
  if (failure) {
    setBusy(false);
    AppToast::error(*this, *failure);
    co_return;
  }
  // Replaced, not covered: going back cannot return to the sign-in form. The
  // button keeps its spinner while the dashboard slides in.
  Shell::of(*this).navigator().replace(std::make_unique<DashboardScreen>(services_));
}

void LoginScreen::setBusy(bool busy) {
  busy_ = busy;
  form_.setLoading(busy);
}

void LoginScreen::openRegistration() {
  Shell::of(*this).navigator().push(std::make_unique<RegisterScreen>(services_));
}

void LoginScreen::openPasswordReset() {
  Shell::of(*this).navigator().push(std::make_unique<ForgotPasswordScreen>(services_));
}

}  // namespace app
