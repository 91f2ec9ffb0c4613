#include "app/screens/dash/settings/wallet/redeem_sheet.h"

#include <exception>

#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/shell/app_toast.h"
#include "app/config/config.h"
#include "app/models/gift_card_reply.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/services/http/http_error.h"
#include "app/services/request.h"

namespace app {

namespace {

// The refusal's text: a known panel message translated, anything else as
// the panel session words failures.
std::string refusalText(const std::exception& error) {
  if (const auto* http = dynamic_cast<const HttpError*>(&error); http && http->response()) {
    const nlohmann::json body = http->response()->json.value_or(nullptr);
    const nlohmann::json* message = memberOf(body, "message");
    if (message && message->is_string()) {
      if (auto known = knownGiftCardRefusal(message->get<std::string>())) return *known;
    }
  }
  return extractErrorMessage(error, "redeem.error_failed");
}

}  // namespace

GiftCardDialect buildGiftCardDialect() {
  return config("backend_type").value_or("") == "XBoard" ? GiftCardDialect::XBoard
                                                         : GiftCardDialect::Xiao;
}

RedeemSheet::RedeemSheet(HttpClient panel, GiftCardDialect dialect, std::function<void()> onDone,
                         SheetHandle& handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      panel_(std::move(panel)),
      dialect_(dialect),
      onDone_(std::move(onDone)),
      handle_(handle),
      title_(tr("redeem.title")),
      subtitle_(tr("redeem.subtitle")),
      code_(tr("redeem.code_hint"), false, TextInputAction::Done, KeyboardKind::Text, {},
            [this](const Glib::ustring&) { submit(); }),
      button_(tr("redeem.submit")) {
  title_.set_xalign(0);
  setTextStyle(title_, 20, Pango::WEIGHT_BOLD);
  subtitle_.set_xalign(0);
  subtitle_.set_line_wrap(true);
  subtitle_.get_style_context()->add_class("oc-muted");
  setTextStyle(subtitle_, 14);
  button_.set_size_request(-1, 48);
  button_.signal_clicked().connect([this] { submit(); });
  pack_start(title_, Gtk::PACK_SHRINK);
  pack_start(subtitle_, Gtk::PACK_SHRINK);
  pack_start(code_, Gtk::PACK_SHRINK);
  pack_start(button_, Gtk::PACK_SHRINK);
  show_all_children();
}

RedeemSheet::~RedeemSheet() {
  lifetime_.end();
}

void RedeemSheet::submit() {
  if (submitting_) return;
  const std::string code(trimmed(code_.text().raw()));
  if (code.empty()) {
    AppToast::error(*this, tr("redeem.error_empty"));
    return;
  }
  detach(_redeem(code));
}

void RedeemSheet::update() {
  button_.setText(tr(submitting_ ? "redeem.submitting" : "redeem.submit"));
  button_.set_sensitive(!submitting_);
}

Task<void> RedeemSheet::_redeem(std::string code) {
  const Lifetime::Guard alive = lifetime_.guard();
  submitting_ = true;
  update();
  std::string success;
  try {
    const bool xboard = dialect_ == GiftCardDialect::XBoard;
    Task<HttpResponse> request = xboard ? panel_.post("user/gift-card/redeem", {{"code", code}})
                                        : panel_.post("user/redeemgiftcard", {{"giftcard", code}});
    const HttpResponse response = co_await request;
    const nlohmann::json data = extractData(response).value_or(nullptr);
    success = xboard ? _xboardSuccessMessage(data) : _xiaoSuccessMessage(data);
  } catch (const std::exception& e) {
    if (!alive || !handle_.open()) co_return;
    AppToast::error(*this, refusalText(e));
    submitting_ = false;
    update();
    co_return;
  }
  if (!alive || !handle_.open()) co_return;
  AppToast::success(*this, success);
  if (onDone_) onDone_();
  // Last: closing frees the sheet.
  handle_.close();
}

Task<void> showRedeemSheet(Gtk::Widget& context, HttpClient panel, std::function<void()> onDone,
                           GiftCardDialect dialect) {
  SheetBuilder build = [panel = std::move(panel), onDone = std::move(onDone),
                        dialect](SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
    auto* sheet = Gtk::make_managed<RedeemSheet>(panel, dialect, onDone, handle);
    sheet->show();
    return std::make_unique<BottomSheetWrapper>(std::vector<Gtk::Widget*>{sheet}, true);
  };
  Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, std::move(build));
  co_await shown;
}

}  // namespace app
