#include "app/screens/dash/purchase/order_step.h"

#include "app/models/money_format.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/buy_sheet_rows.h"
#include "app/screens/text_style.h"

namespace app {

OrderStep::OrderStep(const OrderPayment& state, CostRows costRows,
                     std::function<void(std::int64_t)> selectMethod)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(state),
      costRows_(std::move(costRows)),
      selectMethod_(std::move(selectMethod)),
      methodsLoading_(12) {
  title_.set_text(tr("purchase.confirm_pay_title"));
  title_.set_xalign(0);
  setTextStyle(title_, 18, Pango::WEIGHT_BOLD);
  pack_start(title_, Gtk::PACK_SHRINK);

  pack_start(sectionLabel(tr("purchase.cost_detail")), Gtk::PACK_SHRINK);
  pack_start(costs_, Gtk::PACK_SHRINK);

  pack_start(sectionLabel(tr("purchase.payment_method")), Gtk::PACK_SHRINK);
  methodsLoading_.set_size_request(-1, 48);
  noMethods_.set_text(tr("purchase.no_payment_method"));
  noMethods_.set_margin_top(12);
  noMethods_.set_margin_bottom(12);
  noMethods_.get_style_context()->add_class("oc-muted");
  setTextStyle(noMethods_, 14);
  methodList_.set_spacing(8);
  methodsSlot_.set_vhomogeneous(false);
  methodsSlot_.add(methodsLoading_, "loading");
  methodsSlot_.add(noMethods_, "none");
  methodsSlot_.add(methodList_, "methods");
  pack_start(methodsSlot_, Gtk::PACK_SHRINK);

  summary_.set_spacing(8);
  summary_.set_margin_top(16);
  pack_start(summary_, Gtk::PACK_SHRINK);
  show_all_children();
  update();
}

void OrderStep::update() {
  Gtk::Box& rows = costs_.content();
  clearRows(rows);
  costRows_(state_, rows);
  updateMethods();
  updateSummary();
}

void OrderStep::planOrderCosts(const OrderPayment& state, Gtk::Box& rows) {
  if (state.order) {
    const OrderDetail& order = *state.order;
    const std::pair<const char*, std::optional<std::int64_t>> deductions[] = {
        {"purchase.balance_deduct", order.balanceAmount},
        {"purchase.plan_balance_deduct", order.surplusAmount},
        {"purchase.refund_amount", order.refundAmount}};
    for (const auto& [labelKey, amount] : deductions) {
      if (amount.value_or(0) > 0) {
        rows.pack_start(costRow(tr(labelKey), *amount, CostLine::Deduction), Gtk::PACK_SHRINK);
      }
    }
  }
  rows.pack_start(costRow(tr("purchase.order_amount"), state.orderTotal()), Gtk::PACK_SHRINK);
}

void OrderStep::updateMethods() {
  // The rows are made once, when the methods arrive: a tap must not
  // destroy the row it came from.
  if (methodRows_.empty() && !state_.methods.empty()) {
    for (const PaymentData& method : state_.methods) {
      // The id is copied for the closure, so the callback does not depend on the method object in
      // the state.
      const std::int64_t id = method.id;
      // The fee is worked out once, so the order must be in the state before its methods reach
      // this step; otherwise the row would show the fee on a total of 0.
      auto* row = Gtk::make_managed<PaymentMethodRow>(method, method.totalFee(state_.orderTotal()),
                                                      [this, id] { selectMethod_(id); });
      methodList_.pack_start(*row, Gtk::PACK_SHRINK);
      methodRows_.push_back(row);
    }
    methodList_.show_all();
  }
  // Rows and methods are paired by index, so the list must keep its order and must not shrink once
  // the rows exist. With no method selected the comparison is false for every row.
  for (std::size_t i = 0; i < methodRows_.size(); ++i) {
    methodRows_[i]->update(state_.selectedMethod == state_.methods[i].id);
  }
  // Loading is tested first: the list is still empty then and would otherwise show the text for no
  // methods.
  methodsSlot_.set_visible_child(state_.methodsLoading    ? "loading"
                                 : state_.methods.empty() ? "none"
                                                          : "methods");
}

// Rebuilt on every update because the fee depends on the selected method. With a total of 1000 fen
// and a fee of 30, it shows the fee row, 1030 as the amount to pay and the note; with no fee, only
// the divider and the amount.
void OrderStep::updateSummary() {
  clearRows(summary_);
  summary_.pack_start(costDivider(), Gtk::PACK_SHRINK);
  const std::int64_t fee = state_._feeAmount();
  if (fee > 0) summary_.pack_start(costRow(tr("purchase.fee"), fee), Gtk::PACK_SHRINK);
  summary_.pack_start(costRow(tr("purchase.actual_amount"), state_._payAmount(), CostLine::Total),
                      Gtk::PACK_SHRINK);
  if (fee > 0) {
    auto& note = *Gtk::make_managed<Gtk::Label>(tr("purchase.includes_fee", formatPriceCny(fee)));
    note.set_xalign(1);
    note.get_style_context()->add_class("oc-muted");
    setTextStyle(note, 12);
    note.show();
    summary_.pack_start(note, Gtk::PACK_SHRINK);
  }
}

}  // namespace app
