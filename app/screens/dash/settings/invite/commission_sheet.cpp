#include "app/screens/dash/settings/invite/commission_sheet.h"

#include <exception>

#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/shell/app_toast.h"
#include "app/models/invite_data.h"
#include "app/models/money_format.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/screens/tinted_box.h"
#include "app/services/request.h"

namespace app {

namespace {

bool transferring(CommissionSheet::Kind kind) {
  return kind == CommissionSheet::Kind::Transfer;
}

}  // namespace

CommissionSheet::CommissionSheet(Kind kind, HttpClient panel, std::int64_t balanceFen,
                                 std::vector<std::string> methods, SheetHandle& handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      kind_(kind),
      panel_(std::move(panel)),
      balanceFen_(balanceFen),
      methods_(std::move(methods)),
      handle_(handle),
      field_(tr(transferring(kind) ? "invite.transfer_amount" : "invite.enter_withdraw_account"),
             false, TextInputAction::Done,
             transferring(kind) ? KeyboardKind::Number : KeyboardKind::Text, {},
             [this](const Glib::ustring&) { submit(); }),
      button_(tr(transferring(kind) ? "common.confirm" : "invite.confirm_withdraw")) {
  const std::string titleKey = transferring(kind) ? "invite.transfer" : "invite.withdraw";
  auto& title = *Gtk::make_managed<Gtk::Label>(tr(titleKey));
  title.set_xalign(0);
  setTextStyle(title, 20, Pango::WEIGHT_BOLD);
  pack_start(title, Gtk::PACK_SHRINK);

  auto& balance = *Gtk::make_managed<TintedBox>();
  auto& balanceLabel = *Gtk::make_managed<Gtk::Label>(tr("invite.commission_balance"));
  balanceLabel.set_xalign(0);
  balanceLabel.get_style_context()->add_class("oc-muted");
  setTextStyle(balanceLabel, 13);
  auto& balanceValue = *Gtk::make_managed<Gtk::Label>(formatPriceTwoDecimals(balanceFen));
  balanceValue.set_xalign(0);
  setTextStyle(balanceValue, 24, Pango::WEIGHT_BOLD);
  balance.content().set_spacing(4);
  balance.content().pack_start(balanceLabel, Gtk::PACK_SHRINK);
  balance.content().pack_start(balanceValue, Gtk::PACK_SHRINK);
  pack_start(balance, Gtk::PACK_SHRINK);

  if (!transferring(kind)) {
    auto& label = *Gtk::make_managed<Gtk::Label>(tr("invite.withdraw"));
    label.set_xalign(0);
    setTextStyle(label, 13, Pango::WEIGHT_SEMIBOLD);
    pack_start(label, Gtk::PACK_SHRINK);
    for (std::size_t i = 0; i < methods_.size(); ++i) {
      auto* tile = Gtk::make_managed<TextTile>(methods_[i], [this, i] { selectMethod(i); });
      tiles_.push_back(tile);
      pack_start(*tile, Gtk::PACK_SHRINK);
    }
  }
  pack_start(field_, Gtk::PACK_SHRINK);
  button_.set_size_request(-1, 48);
  button_.signal_clicked().connect([this] { submit(); });
  pack_start(button_, Gtk::PACK_SHRINK);
  show_all_children();
}

CommissionSheet::~CommissionSheet() {
  lifetime_.end();
}

void CommissionSheet::selectMethod(std::size_t index) {
  method_ = methods_[index];
  for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->update(i == index);
}

void CommissionSheet::update() {
  const char* idle = transferring(kind_) ? "common.confirm" : "invite.confirm_withdraw";
  const char* busy = transferring(kind_) ? "common.loading" : "settings.submitting";
  button_.setText(tr(submitting_ ? busy : idle));
  button_.set_sensitive(!submitting_);
}

void CommissionSheet::submit() {
  if (submitting_) return;
  if (transferring(kind_)) {
    // Refused here, before the panel is asked: not a whole yuan, or more
    // than the balance.
    const std::optional<std::int64_t> fen = transferAmountFen(field_.text(), balanceFen_);
    if (!fen) {
      AppToast::error(*this, tr("invite.transfer_amount"));
      return;
    }
    detach(_send("user/transfer", {{"transfer_amount", *fen}}, "invite.transfer_failed"));
    return;
  }
  const std::string account(trimmed(field_.text().raw()));
  if (!method_ || account.empty()) {
    AppToast::error(*this, tr("invite.withdraw_amount"));
    return;
  }
  detach(_send("user/ticket/withdraw",
               {{"withdraw_account", account}, {"withdraw_method", *method_}},
               "common.submit_failed"));
}

Task<void> CommissionSheet::_send(std::string path, nlohmann::json body, std::string failureKey) {
  const Lifetime::Guard alive = lifetime_.guard();
  submitting_ = true;
  update();
  try {
    Task<HttpResponse> request = panel_.post(path, std::move(body));
    co_await request;
  } catch (const std::exception& e) {
    if (!alive || !handle_.open()) co_return;
    AppToast::error(*this, extractErrorMessage(e, failureKey));
    submitting_ = false;
    update();
    co_return;
  }
  if (!alive || !handle_.open()) co_return;
  handle_.close(true);
}

Task<bool> showCommissionSheet(Gtk::Widget& context, CommissionSheet::Kind kind, HttpClient panel,
                               std::int64_t balanceFen, std::vector<std::string> methods) {
  SheetBuilder build = [kind, panel = std::move(panel), balanceFen, methods = std::move(methods)](
                           SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
    auto* sheet = Gtk::make_managed<CommissionSheet>(kind, panel, balanceFen, methods, handle);
    sheet->show();
    return std::make_unique<BottomSheetWrapper>(std::vector<Gtk::Widget*>{sheet}, true);
  };
  Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, std::move(build));
  const std::optional<bool> sent = co_await shown;
  co_return sent.value_or(false);
}

}  // namespace app
