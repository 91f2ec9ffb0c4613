#include "app/screens/auth/email_code_row.h"

#include <chrono>
#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {
constexpr int kCooldownSeconds = 60;
constexpr int kButtonHeight = 48;
constexpr int kButtonWidth = 112;
constexpr int kGap = 12;
}  // namespace

EmailCodeRow::EmailCodeRow(PanelSession& panel, const Lifetime& screen,
                           std::function<std::optional<std::string>()> address)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, kGap),
      panel_(panel),
      screen_(screen),
      address_(std::move(address)),
      input_(tr("auth.code_hint"), false, TextInputAction::Next, KeyboardKind::Number, code_),
      send_(tr("auth.send_code")) {
  send_.set_size_request(kButtonWidth, kButtonHeight);
  send_.set_valign(Gtk::ALIGN_CENTER);
  send_.signal_clicked().connect([this] { _sendCode(); });
  pack_start(input_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(send_, Gtk::PACK_SHRINK);
  show_all_children();
}

EmailCodeRow::~EmailCodeRow() = default;

std::string EmailCodeRow::code() const { return std::string(trimmed(code_->get_text().raw())); }

void EmailCodeRow::_sendCode() {
  if (cooldown_ > 0) return;
  const std::optional<std::string> address = address_();
  if (!address) {
    AppToast::error(*this, tr("auth.email_first"));
    return;
  }
  detach(send(*address));
}

Task<void> EmailCodeRow::send(std::string address) {
  const Lifetime::Guard alive = screen_.guard();
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> sending =
        panel_.client().post("passport/comm/sendEmailVerify", {{"email", address}});
    co_await sending;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Auth] send verification code failed: ") + e.what());
    failure = extractErrorMessage(e, "auth.send_code_failed");
  }
  if (!alive) co_return;
  if (failure) {
    AppToast::error(*this, *failure);
    co_return;
  }
  AppToast::success(*this, tr("auth.code_sent"));
  startCooldown();
}

void EmailCodeRow::startCooldown() {
  cooldown_ = kCooldownSeconds;
  showCooldown();
  timer_.startRepeating(std::chrono::seconds(1), [this] { tick(); });
}

void EmailCodeRow::tick() {
  if (!screen_.alive()) {
    timer_.cancel();
    return;
  }
  --cooldown_;
  showCooldown();
  if (cooldown_ <= 0) timer_.cancel();
}

void EmailCodeRow::showCooldown() {
  const bool waiting = cooldown_ > 0;
  send_.setText(waiting ? std::to_string(cooldown_) + "s" : tr("auth.send_code"));
  send_.set_sensitive(!waiting);
}

}  // namespace app
