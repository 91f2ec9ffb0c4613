#include "app/screens/auth/register_screen.h"

#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/sheet_layer.h"
#include "app/components/shell/shell.h"
#include "app/config/config.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/auth/email_suffix_sheet.h"
#include "app/screens/auth/panel_sign_in.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/screens/text_style.h"
#include "app/services/app_services.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {

constexpr int kFieldGap = 16;
constexpr int kSuffixGap = 8;
constexpr int kSuffixHeight = 48;
constexpr int kSuffixPadding = 12;
constexpr int kSuffixTextSize = 14;
constexpr int kArrowSize = 20;

bool isInteger(const nlohmann::json* value, int wanted) {
  return value != nullptr && value->is_number_integer() && value->get<long long>() == wanted;
}

std::string trimmedText(const Glib::RefPtr<Gtk::EntryBuffer>& buffer) {
  return std::string(trimmed(buffer->get_text().raw()));
}

}  // namespace

RegistrationRules RegistrationRules::from(const nlohmann::json& guestConfig) {
  RegistrationRules rules;
  if (!guestConfig.is_object()) return rules;
  rules.emailVerify = isInteger(memberOf(guestConfig, "is_email_verify"), 1);
  rules.inviteForced = !isInteger(memberOf(guestConfig, "is_invite_force"), 0);
  if (const nlohmann::json* list = memberOf(guestConfig, "email_whitelist_suffix");
      list && list->is_array()) {
    for (const nlohmann::json& suffix : *list) {
      if (suffix.is_string() && !suffix.get_ref<const std::string&>().empty()) {
        rules.suffixes.push_back(suffix.get<std::string>());
      }
    }
  }
  return rules;
}

RegisterScreen::RegisterScreen(AppServices& services, nlohmann::json guestConfig)
    : services_(services),
      rules_(RegistrationRules::from(guestConfig.is_null() ? remoteConfigAll() : guestConfig)),
      emailInput_(tr(rules_.suffixes.empty() ? "auth.email_hint" : "auth.username_hint"), false,
                  TextInputAction::Next,
                  rules_.suffixes.empty() ? KeyboardKind::Email : KeyboardKind::Text, email_),
      suffixArrow_("arrow_drop_down", kArrowSize),
      code_(rules_.emailVerify
                ? std::make_unique<EmailCodeRow>(services.panel(), lifetime(),
                                                 [this] { return _buildEmail(); })
                : nullptr),
      passwordInput_(tr("auth.new_password_hint"), true, TextInputAction::Next, std::nullopt,
                     password_),
      confirmationInput_(tr("auth.confirm_password_hint"), true, TextInputAction::Next,
                         std::nullopt, confirmation_),
      inviteInput_(tr(rules_.inviteForced ? "auth.invite_code_required" : "auth.invite_code"),
                   false, TextInputAction::Done, std::nullopt, invite_,
                   [this](const Glib::ustring&) { _register(); }),
      form_(tr("auth.register_title"), tr("auth.register_subtitle"),
            [this] {
              std::vector<Gtk::Widget*> fields{&emailRow_};
              if (code_) fields.push_back(code_.get());
              for (Gtk::Widget* w :
                   std::initializer_list<Gtk::Widget*>{&passwordInput_, &confirmationInput_,
                                                       &inviteInput_}) {
                fields.push_back(w);
              }
              return fields;
            }(),
            tr("auth.register_button"), [this] { _register(); },
            [this] {
              if (mounted()) Shell::of(*this).navigator().pop();
            }) {
  const nlohmann::json shown = guestConfig.is_null() ? remoteConfigAll() : guestConfig;
  appLogger.info("[Auth] register page config: " + shown.dump());

  emailRow_.set_spacing(kSuffixGap);
  emailRow_.pack_start(emailInput_, Gtk::PACK_EXPAND_WIDGET);
  if (!rules_.suffixes.empty()) {
    suffixLabel_.set_text("@" + selectedSuffix());
    setTextStyle(suffixLabel_, kSuffixTextSize, Pango::WEIGHT_MEDIUM);
    suffixLabel_.set_ellipsize(Pango::ELLIPSIZE_END);
    suffixLabel_.set_max_width_chars(14);
    suffixFace_.get_style_context()->add_class("oc-input");
    suffixFace_.set_size_request(-1, kSuffixHeight);
    suffixFace_.set_margin_start(0);
    suffixLabel_.set_margin_start(kSuffixPadding);
    suffixArrow_.set_margin_end(kSuffixPadding / 2);
    suffixFace_.pack_start(suffixLabel_, Gtk::PACK_SHRINK);
    suffixFace_.pack_start(suffixArrow_, Gtk::PACK_SHRINK);
    suffixBox_ = std::make_unique<Pressable>(suffixFace_, [this] { chooseSuffix(); });
    suffixBox_->setAccessibleName("@" + selectedSuffix());
    suffixBox_->set_valign(Gtk::ALIGN_CENTER);
    emailRow_.pack_start(*suffixBox_, Gtk::PACK_SHRINK);
  }
  emailRow_.show_all();
  for (Gtk::Widget* below : {static_cast<Gtk::Widget*>(code_.get()),
                             static_cast<Gtk::Widget*>(&passwordInput_),
                             static_cast<Gtk::Widget*>(&confirmationInput_),
                             static_cast<Gtk::Widget*>(&inviteInput_)}) {
    if (below) below->set_margin_top(kFieldGap);
  }
  pack_start(form_, Gtk::PACK_EXPAND_WIDGET);
  form_.show();
}

RegisterScreen::~RegisterScreen() = default;

const std::string& RegisterScreen::selectedSuffix() const {
  return suffix_ ? *suffix_ : rules_.suffixes.front();
}

std::optional<std::string> RegisterScreen::_buildEmail() const {
  const std::string name = trimmedText(email_);
  if (name.empty()) return std::nullopt;
  if (rules_.suffixes.empty()) return name;
  return name + "@" + selectedSuffix();
}

void RegisterScreen::chooseSuffix() { detach(pickSuffix()); }

Task<void> RegisterScreen::pickSuffix() {
  const Lifetime::Guard alive = lifetime().guard();
  const std::string current = selectedSuffix();
  Task<std::optional<std::string>> picking = showAppBottomSheet<std::string>(
      *this, [suffixes = rules_.suffixes, current](SheetHandle& handle) {
        return std::make_unique<EmailSuffixSheet>(handle, suffixes, current);
      });
  const std::optional<std::string> picked = co_await picking;
  if (!alive || !picked) co_return;
  suffix_ = *picked;
  suffixLabel_.set_text("@" + *picked);
  suffixBox_->setAccessibleName("@" + *picked);
}

void RegisterScreen::_register() {
  if (busy_) return;
  const std::string name = trimmedText(email_);
  const std::string code = code_ ? code_->code() : std::string();
  // Spaces may belong to a password: both are compared and sent as typed.
  const std::string password = password_->get_text();
  const std::string confirmation = confirmation_->get_text();
  const std::string invite = trimmedText(invite_);
  const char* problem = nullptr;
  if (name.empty() || password.empty()) {
    problem = "auth.fill_all_fields";
  } else if (rules_.emailVerify && code.empty()) {
    problem = "auth.code_hint";
  } else if (password != confirmation) {
    problem = "auth.password_mismatch";
  } else if (rules_.inviteForced && invite.empty()) {
    problem = "auth.invite_code_required";
  }
  if (problem) {
    AppToast::error(*this, tr(problem));
    return;
  }
  const std::string email = *_buildEmail();
  nlohmann::json body{{"email", email}, {"password", password}};
  if (rules_.emailVerify) body["email_code"] = code;
  if (!invite.empty()) body["invite_code"] = invite;
  setBusy(true);
  detach(registerAccount(std::move(body), email, password));
}

Task<void> RegisterScreen::registerAccount(nlohmann::json body, std::string email,
                                           std::string password) {
  const Lifetime::Guard alive = lifetime().guard();
  PanelSession& panel = services_.panel();
  try {
    Task<HttpResponse> registering = panel.client().post("passport/auth/register", std::move(body));
    co_await registering;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Auth] register failed: ") + e.what());
    if (alive) {
      setBusy(false);
      AppToast::error(*this, extractErrorMessage(e, "auth.register_retry"));
    }
    co_return;
  }
  if (!alive) co_return;

  bool signedIn = false;
  try {
    Task<void> signingIn = signInToPanel(panel, email, password);
    co_await signingIn;
    signedIn = true;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Auth] auto-login after register failed: ") + e.what());
  }
  if (!alive) co_return;
  if (signedIn) {
    Shell::of(*this).navigator().replaceAll(std::make_unique<DashboardScreen>(services_));
    co_return;
  }
  AppToast::success(*this, tr("auth.register_success"));
  Shell::of(*this).navigator().pop();
}

void RegisterScreen::setBusy(bool busy) {
  busy_ = busy;
  form_.setLoading(busy);
}

}  // namespace app
