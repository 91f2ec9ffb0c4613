#include "app/screens/dash/settings/wallet/deposit_sheet.h"

#include <algorithm>
#include <any>

#include "app/models/json_read.h"
#include "app/models/money_format.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/buy_sheet_rows.h"
#include "app/screens/dash/purchase/order_requests.h"
#include "app/screens/text_style.h"

namespace app {

std::int64_t DepositState::amount() const {
  const std::optional<std::int64_t> yuan = _asInt(nlohmann::json(std::string(trimmed(amountText))));
  // The field takes four digits; anything longer is no amount of this sheet.
  return yuan && *yuan >= 0 && *yuan <= 9999 ? *yuan : 0;
}

DepositAmountStep::DepositAmountStep(const DepositState& state,
                                     std::function<void(const std::string&)> setAmount)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(state),
      setAmount_(std::move(setAmount)),
      currency_("¥ "),
      input_(tr("deposit.amount_hint"), false, TextInputAction::Done, KeyboardKind::Number) {
  auto& title = *Gtk::make_managed<Gtk::Label>(tr("deposit.title"));
  title.set_xalign(0);
  setTextStyle(title, 18, Pango::WEIGHT_BOLD);
  pack_start(title, Gtk::PACK_SHRINK);

  pack_start(sectionLabel(tr("deposit.amount_label")), Gtk::PACK_SHRINK);
  for (const std::int64_t yuan : DepositState::kPresets) {
    chipList_.push_back(Gtk::make_managed<TextTile>(formatPriceCny(yuan * 100),
                                                    [this, yuan] { pickPreset(yuan); }));
  }
  fillChipGrid(chips_, {chipList_.begin(), chipList_.end()});
  pack_start(chips_, Gtk::PACK_SHRINK);

  pack_start(sectionLabel(tr("deposit.custom_amount")), Gtk::PACK_SHRINK);
  setTextStyle(currency_, 16, Pango::WEIGHT_SEMIBOLD);
  Gtk::Entry& entry = input_.entry();
  entry.set_max_length(DepositState::kMaxDigits);
  // Digits only: anything else typed or pasted is dropped before it lands.
  entry.signal_insert_text().connect(
      [&entry](const Glib::ustring& text, int*) {
        if (!std::all_of(text.begin(), text.end(),
                         [](gunichar c) { return c >= '0' && c <= '9'; })) {
          g_signal_stop_emission_by_name(entry.gobj(), "insert-text");
        }
      },
      false);
  entry.signal_changed().connect([this] { setAmount_(input_.text()); });
  field_.pack_start(currency_, Gtk::PACK_SHRINK);
  field_.pack_start(input_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(field_, Gtk::PACK_SHRINK);

  auto& note = *Gtk::make_managed<Gtk::Label>(tr("deposit.amount_range"));
  note.set_xalign(0);
  note.set_margin_top(6);
  note.get_style_context()->add_class("oc-muted");
  setTextStyle(note, 12);
  pack_start(note, Gtk::PACK_SHRINK);

  pack_start(sectionLabel(tr("purchase.cost_detail")), Gtk::PACK_SHRINK);
  pack_start(costs_, Gtk::PACK_SHRINK);
  show_all_children();
}

void DepositAmountStep::pickPreset(std::int64_t yuan) {
  const std::string text = std::to_string(yuan);
  input_.setText(text);  // the change handler takes it into the state
  input_.entry().set_position(-1);
}

void DepositAmountStep::update() {
  const std::int64_t amount = state_.amount();
  for (std::size_t i = 0; i < chipList_.size(); ++i) {
    chipList_[i]->update(DepositState::kPresets[i] == amount);
  }
  Gtk::Box& rows = costs_.content();
  clearRows(rows);
  rows.pack_start(costRow(tr("deposit.amount_label"), state_.amountFen(), CostLine::Total),
                  Gtk::PACK_SHRINK);
}

DepositSheet::DepositSheet(HttpClient panel, std::function<void()> onDone, SheetHandle& handle)
    : SellingSheetFrame(std::move(panel), handle, "deposit.amount_step"),
      onDone_(std::move(onDone)),
      amountStep_(state_,
                  [this](const std::string& text) {
                    state_.amountText = text;
                    refresh();
                  }),
      orderStep_(state_, &DepositSheet::depositCosts, [this](std::int64_t id) {
        state_.selectedMethod = id;
        refresh();
      }) {
  install(amountStep_, orderStep_);
}

void DepositSheet::depositCosts(const OrderPayment& state, Gtk::Box& rows) {
  rows.pack_start(costRow(tr("deposit.amount_label"), state.orderTotal()), Gtk::PACK_SHRINK);
  const std::int64_t bonus = state.order ? state.order->bounus.value_or(0) : 0;
  if (bonus > 0) {
    rows.pack_start(costRow(tr("deposit.bonus_amount"), bonus, CostLine::Bonus), Gtk::PACK_SHRINK);
    rows.pack_start(
        costRow(tr("deposit.actual_received"), state.order->getAmount.value_or(0), CostLine::Total),
        Gtk::PACK_SHRINK);
  }
}

void DepositSheet::refresh() {
  amountStep_.update();
  orderStep_.update();
  showFrame(state_, state_.amountAllowed());
}

void DepositSheet::submit() {
  if (state_.submitting || state_.step != 0 || !state_.amountAllowed()) return;
  const std::int64_t fen = state_.amountFen();
  HttpClient panel = panel_;
  auto save = [panel, fen]() { return saveDepositOrder(panel, fen); };
  detach(placeOrder(selling(state_), std::move(save), false, "purchase.order_failed",
                    "deposit creation failed: "));
}

void DepositSheet::pay() {
  if (!state_.canPay() || !state_.tradeNo) return;
  detach(payOrder(selling(state_), onDone_));
}

Task<void> showDepositSheet(Gtk::Widget& context, HttpClient panel, std::function<void()> onDone) {
  SheetBuilder build = [panel = std::move(panel), onDone = std::move(onDone)](
                           SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<DepositSheet>(panel, onDone, handle);
  };
  Task<std::any> shown = Shell::of(context).sheets().show(std::move(build));
  co_await shown;
}

}  // namespace app
