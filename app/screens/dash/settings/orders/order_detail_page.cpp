#include "app/screens/dash/settings/orders/order_detail_page.h"

#include <exception>

#include "app/components/kit/icon.h"
#include "app/components/kit/tinted_pill.h"
#include "app/components/shell/app_toast.h"
#include "app/components/theme/theme.h"
#include "app/models/billing_period.h"
#include "app/models/money_format.h"
#include "app/platform/clipboard.h"
#include "app/platform/format_error.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/buy_sheet_rows.h"
#include "app/screens/dash/purchase/open_url.h"
#include "app/screens/dash/purchase/order_requests.h"
#include "app/screens/dash/settings/store/order_look.h"
#include "app/screens/text_style.h"
#include "app/services/app_services.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

OrderDetailPage::OrderDetailPage(AppServices& services, std::string tradeNo)
    : StorePage("orders.order_detail"), services_(services), tradeNo_(std::move(tradeNo)) {}

std::int64_t OrderDetailPage::_calcFee() const {
  // A settled order was charged what it was charged: the method picked on
  // this page says nothing about it.
  if (!selectedMethod_ || !order_ || !order_->pending() || order_->totalAmount <= 0) return 0;
  for (const PaymentData& method : methods_) {
    if (method.id == *selectedMethod_) return method.totalFee(order_->totalAmount);
  }
  return 0;
}

Task<void> OrderDetailPage::load() {
  const Lifetime::Guard alive = lifetime().guard();
  HttpClient panel = services_.panel().client();
  // Both requests run side by side.
  Task<HttpResponse> detail = panel.get("user/order/detail", {{"trade_no", tradeNo_}});
  Task<std::vector<PaymentData>> listing = fetchPaymentMethods(panel);
  std::optional<HttpResponse> answer;
  std::exception_ptr failure;
  try {
    answer = co_await detail;
  } catch (...) {
    failure = std::current_exception();
  }
  std::vector<PaymentData> methods;
  try {
    methods = co_await listing;
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) std::rethrow_exception(failure);
  const nlohmann::json data = extractData(*answer).value_or(nullptr);
  order_.reset();
  if (data.is_object()) order_ = OrderRecord::fromJson(data);
  methods_ = std::move(methods);
  if (!methods_.empty() && !selectedMethod_) selectedMethod_ = methods_.front().id;
  showOrder();
  _startPolling();
  if (!order_) throw FormatError("the panel answered an order that is no object");
}

void OrderDetailPage::onHidden() {
  // Popped: nothing more is asked for this order.
  if (!mounted()) poll_.cancel();
}

void OrderDetailPage::_startPolling() {
  poll_.cancel();
  if (!order_ || !order_->pending()) return;
  poll_.startRepeating(kPollPeriod, [this] {
    if (!mounted()) {
      poll_.cancel();
      return;
    }
    detach(_pollOnce());
  });
}

Task<void> OrderDetailPage::_pollOnce() {
  const Lifetime::Guard alive = lifetime().guard();
  try {
    Task<HttpResponse> request =
        services_.panel().client().get("user/order/check", {{"trade_no", tradeNo_}});
    const HttpResponse response = co_await request;
    if (!alive) co_return;
    const std::optional<nlohmann::json> state = extractData(response);
    if (!state || state->is_null() || *state == 0) co_return;
    poll_.cancel();
    reload();
  } catch (const std::exception& e) {
    appLogger.debug(std::string("[Orders] order check failed: ") + e.what());
  }
}

void OrderDetailPage::showOrder() {
  Gtk::Box& page = rows();
  for (Gtk::Widget* row : page.get_children()) page.remove(*row);
  methodRows_.clear();
  total_ = nullptr;
  cancel_ = pay_ = nullptr;
  if (!order_) {
    auto& none = *Gtk::make_managed<Gtk::Label>(tr("orders.no_orders"));
    none.get_style_context()->add_class("oc-muted");
    none.set_margin_top(120);
    none.show();
    page.pack_start(none, Gtk::PACK_SHRINK);
    return;
  }
  const OrderRecord& order = *order_;
  const OrderStatusLook look = orderStatusLook(order.status);

  const Color tone = toneColor(look.bannerTone);
  auto& banner = *Gtk::make_managed<TintedPill>(14);
  banner.setFill(tone.withAlpha(0.14));
  auto& bannerRow = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  bannerRow.pack_start(*Gtk::make_managed<Icon>(look.icon, 28, tone), Gtk::PACK_SHRINK);
  auto& state = *Gtk::make_managed<Gtk::Label>(tr(look.labelKey));
  setTextStyle(state, 17, Pango::WEIGHT_BOLD, tone);
  bannerRow.pack_start(state, Gtk::PACK_SHRINK);
  banner.pack_start(bannerRow, Gtk::PACK_EXPAND_WIDGET);
  banner.setPadding(16, 16);
  banner.show_all();
  page.pack_start(banner, Gtk::PACK_SHRINK);

  page.pack_start(sectionLabel(tr("purchase.plan_info")), Gtk::PACK_SHRINK);
  auto& product = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  const std::string depositTitle = tr("deposit.title");
  product.pack_start(
      infoRow(tr("purchase.plan_info"), order.deposit() ? depositTitle : order.planName),
      Gtk::PACK_SHRINK);
  product.pack_start(infoRow(tr("purchase.billing_period"),
                             order.deposit() ? depositTitle : periodLabel(order.period)),
                     Gtk::PACK_SHRINK);
  if (!order.deposit() && order.planTransferGb > 0) {
    product.pack_start(
        infoRow(tr("traffic.remaining"), std::to_string(order.planTransferGb) + " GB"),
        Gtk::PACK_SHRINK);
  }
  page.pack_start(storeCard(product), Gtk::PACK_SHRINK);

  page.pack_start(sectionLabel(tr("purchase.order_info")), Gtk::PACK_SHRINK);
  auto& info = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto add = [&info](const std::string& label, std::int64_t fen) {
    info.pack_start(infoRow(label, formatPriceTwoDecimals(fen)), Gtk::PACK_SHRINK);
  };
  info.pack_start(infoRow(tr("orders.order_no"), order.tradeNo,
                          [this] {
                            Clipboard::setText(tradeNo_);
                            AppToast::success(*this, tr("common.copy"));
                          }),
                  Gtk::PACK_SHRINK);
  info.pack_start(infoRow(tr("orders.order_detail"), formatOrderTime(order.createdAt)),
                  Gtk::PACK_SHRINK);
  if (order.deposit()) {
    add(tr("deposit.bonus_amount"), order.bounus);
    add(tr("deposit.actual_received"), order.getAmount);
  } else {
    if (order.planPrice) add(tr("purchase.plan_amount"), *order.planPrice);
    if (order.discountAmount > 0) {
      info.pack_start(
          infoRow(tr("purchase.discount"), "-" + formatPriceTwoDecimals(order.discountAmount)),
          Gtk::PACK_SHRINK);
    }
  }
  if (order.balanceAmount > 0) add(tr("purchase.balance_deduct"), order.balanceAmount);
  if (order.surplusAmount > 0) add(tr("purchase.plan_balance_deduct"), order.surplusAmount);
  if (order.refundAmount > 0) add(tr("purchase.refund_amount"), order.refundAmount);
  if (const std::int64_t fee = _calcFee(); fee > 0) add(tr("purchase.fee"), fee);
  add(tr("purchase.order_amount"), order.totalAmount);
  page.pack_start(storeCard(info), Gtk::PACK_SHRINK);

  if (order.pending()) showPaymentSection(order);
}

void OrderDetailPage::showPaymentSection(const OrderRecord& order) {
  Gtk::Box& page = rows();
  if (!methods_.empty() && addFen(order.totalAmount, _calcFee()) > 0) {
    page.pack_start(sectionLabel(tr("purchase.payment_method")), Gtk::PACK_SHRINK);
    auto& list = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    for (const PaymentData& method : methods_) {
      const std::int64_t id = method.id;
      const std::int64_t fee = order.totalAmount > 0 ? method.totalFee(order.totalAmount) : 0;
      auto* row =
          Gtk::make_managed<PaymentMethodRow>(method, fee, [this, id] { selectMethod(id); });
      list.pack_start(*row, Gtk::PACK_SHRINK);
      methodRows_.push_back(row);
    }
    list.show_all();
    page.pack_start(list, Gtk::PACK_SHRINK);
  }
  const ColorScheme& scheme = Theme::instance().scheme();
  auto& panel = *Gtk::make_managed<TintedPill>(14);
  panel.setFill(scheme.primary);
  panel.set_margin_top(16);
  total_ = Gtk::make_managed<Gtk::Label>();
  total_->set_xalign(0);
  panel.pack_start(*total_, Gtk::PACK_EXPAND_WIDGET);
  panel.setPadding(16, 14);
  panel.show_all();
  page.pack_start(panel, Gtk::PACK_SHRINK);

  auto& buttons = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons.set_homogeneous(true);
  buttons.set_margin_top(16);
  cancel_ = Gtk::make_managed<AppButton>(tr("orders.cancel_order"), AppButton::Kind::Outlined);
  pay_ = Gtk::make_managed<AppButton>(tr("orders.pay_order"));
  for (AppButton* button : {cancel_, pay_}) button->set_size_request(-1, 48);
  cancel_->signal_clicked().connect([this] {
    if (!cancelling_) detach(_cancelOrder());
  });
  pay_->signal_clicked().connect([this] {
    if (selectedMethod_ && !paying_) detach(_checkout(*selectedMethod_));
  });
  buttons.pack_start(*cancel_);
  buttons.pack_start(*pay_);
  buttons.show_all();
  page.pack_start(buttons, Gtk::PACK_SHRINK);
  updatePayment();
}

void OrderDetailPage::selectMethod(std::int64_t id) {
  selectedMethod_ = id;
  // The rows stay: the tap came from one of them.
  updatePayment();
}

void OrderDetailPage::updatePayment() {
  for (std::size_t i = 0; i < methodRows_.size(); ++i) {
    methodRows_[i]->update(selectedMethod_ == methods_[i].id);
  }
  if (total_ && order_) {
    total_->set_text(tr("purchase.total") + "：" +
                     formatPriceTwoDecimals(addFen(order_->totalAmount, _calcFee())));
    setTextStyle(*total_, 16, Pango::WEIGHT_BOLD, Theme::instance().scheme().onPrimary);
  }
  if (cancel_ && pay_) {
    const bool busy = paying_ || cancelling_;
    cancel_->setLoading(cancelling_);
    pay_->setLoading(paying_);
    cancel_->set_sensitive(!busy);
    pay_->set_sensitive(!busy);
  }
}

Task<void> OrderDetailPage::_checkout(std::int64_t methodId) {
  const Lifetime::Guard alive = lifetime().guard();
  paying_ = true;
  updatePayment();
  try {
    Task<nlohmann::json> paying = checkoutOrder(services_.panel().client(), tradeNo_, methodId);
    const nlohmann::json answer = co_await paying;
    if (!alive) co_return;
    if (answer.is_string() && !answer.get_ref<const std::string&>().empty()) {
      // The page stays; polling reports the outcome.
      _openUrl(answer.get<std::string>());
    } else {
      AppToast::success(*this, tr("purchase.pay_success"));
      reload();
    }
  } catch (const std::exception& e) {
    if (!alive) co_return;
    AppToast::error(*this, extractErrorMessage(e, "purchase.pay_failed"));
  }
  paying_ = false;
  updatePayment();
}

Task<void> OrderDetailPage::_cancelOrder() {
  const Lifetime::Guard alive = lifetime().guard();
  cancelling_ = true;
  updatePayment();
  try {
    Task<HttpResponse> request =
        services_.panel().client().post("user/order/cancel", {{"trade_no", tradeNo_}});
    co_await request;
    if (!alive) co_return;
    AppToast::success(*this, tr("orders.status_cancelled"));
    cancelling_ = false;
    close(true);
    co_return;
  } catch (const std::exception& e) {
    if (!alive) co_return;
    AppToast::error(*this, extractErrorMessage(e, "network.operation_failed"));
  }
  cancelling_ = false;
  updatePayment();
}

}  // namespace app
