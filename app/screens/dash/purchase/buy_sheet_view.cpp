#include "app/screens/dash/purchase/buy_sheet_view.h"

#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/components/theme/theme.h"
#include "app/models/money_format.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/open_url.h"
#include "app/screens/dash/purchase/order_requests.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {
constexpr int kSide = 20;
constexpr int kButtonHeight = 48;
constexpr unsigned kStepSlide = 250;  // ms
}  // namespace

BuySheet::BuySheet(HttpClient panel, BuySheetState state, SheetHandle& handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(std::move(state)),
      panel_(std::move(panel)),
      handle_(handle),
      planStep_(state_, {[this](const PeriodOption& period) { selectPeriod(period); },
                         [this] { verifyCoupon(); }}),
      orderStep_(state_, [this](std::int64_t id) { selectMethod(id); }),
      submit_(tr("purchase.submit_order")),
      pay_(tr("purchase.pay_now", formatPriceCny(0))) {
  handleBar_.set_size_request(40, 4);
  handleBar_.set_halign(Gtk::ALIGN_CENTER);
  handleBar_.set_margin_top(10);
  handleBar_.set_margin_bottom(14);
  handleBar_.get_style_context()->add_class("oc-sheet-handle");
  pack_start(handleBar_, Gtk::PACK_SHRINK);

  steps_.set_margin_bottom(16);
  pack_start(steps_, Gtk::PACK_SHRINK);

  body_.set_vhomogeneous(false);
  body_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT);
  body_.set_transition_duration(kStepSlide);
  body_.add(planStep_, "plan");
  body_.add(orderStep_, "order");
  body_.set_margin_start(kSide);
  body_.set_margin_end(kSide);
  body_.set_margin_bottom(8);
  // The sheet may take the whole window; the steps scroll inside it.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_propagate_natural_height(true);
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  scroller_.get_style_context()->add_class("oc-sheet-wrapper");
  scroller_.add(body_);
  // Fading edges tell that more of the step lies above or below.
  scrollEdges_ = std::make_unique<ScrollShadow>(scroller_, Theme::instance().scheme().sheet());
  pack_start(*scrollEdges_, Gtk::PACK_EXPAND_WIDGET);

  submit_.signal_clicked().connect([this] { submit(); });
  pay_.signal_clicked().connect([this] { pay(); });
  bottom_.set_vhomogeneous(false);
  bottom_.add(submit_, "submit");
  bottom_.add(pay_, "pay");
  bottom_.set_size_request(-1, kButtonHeight);
  bottom_.set_margin_start(kSide);
  bottom_.set_margin_end(kSide);
  bottom_.set_margin_top(8);
  bottom_.set_margin_bottom(16);
  pack_start(bottom_, Gtk::PACK_SHRINK);

  Theme::instance().signal_changed().connect(sigc::track_obj([this] { refresh(); }, *this));
  show_all_children();
  refresh();
}

BuySheet::~BuySheet() {
  lifetime_.end();
}

void BuySheet::refresh() {
  scrollEdges_->setColor(Theme::instance().scheme().sheet());
  steps_.setStep(state_.step);
  planStep_.update();
  orderStep_.update();
  body_.set_visible_child(state_.step == 0 ? "plan" : "order");
  bottom_.set_visible_child(state_.step == 0 ? "submit" : "pay");
  submit_.setLoading(state_.submitting);
  pay_.setText(tr("purchase.pay_now", formatPriceCny(state_._payAmount())));
  pay_.setLoading(state_.paying);
  pay_.set_sensitive(state_.canPay());
}

void BuySheet::selectPeriod(const PeriodOption& period) {
  state_.selectPeriod(period);
  refresh();
}

void BuySheet::selectMethod(std::int64_t id) {
  state_.selectedMethod = id;
  refresh();
}

void BuySheet::verifyCoupon() {
  std::string code = planStep_.couponCode();
  if (code.empty() || state_.couponChecking) return;
  detach(_validateCoupon(std::move(code)));
}

void BuySheet::submit() {
  if (state_.submitting || state_.step != 0) return;
  detach(_submitOrder());
}

void BuySheet::pay() {
  if (!state_.canPay() || !state_.tradeNo) return;
  detach(_pay(*state_.tradeNo, *state_.selectedMethod));
}

Task<void> BuySheet::_validateCoupon(std::string code) {
  const Lifetime::Guard alive = lifetime_.guard();
  state_.couponChecking = true;
  state_.couponMessage.reset();
  state_.coupon.reset();
  refresh();
  std::optional<CouponData> coupon;
  std::optional<std::string> failure;
  try {
    Task<std::optional<CouponData>> checking = checkCoupon(panel_, code, state_.plan.id);
    coupon = co_await checking;
  } catch (const std::exception& e) {
    failure = extractErrorMessage(e, "purchase.coupon_invalid");
  }
  if (!alive || !handle_.open()) co_return;
  state_.couponChecking = false;
  if (failure) {
    state_.couponMessage = failure;
  } else {
    state_.takeCoupon(std::move(coupon));
  }
  refresh();
}

Task<void> BuySheet::_submitOrder() {
  const Lifetime::Guard alive = lifetime_.guard();
  state_.submitting = true;
  refresh();
  Task<void> clearing = cancelUnpaidOrders(panel_);
  co_await clearing;
  if (!alive || !handle_.open()) co_return;
  try {
    std::optional<std::string> couponCode;
    if (state_.coupon) couponCode = planStep_.couponCode();
    Task<std::string> saving = saveOrder(panel_, state_.plan.id, state_._periodKey, std::move(couponCode));
    const std::string tradeNo = co_await saving;
    if (!alive || !handle_.open()) co_return;
    Task<OrderDetail> reading = fetchOrderDetail(panel_, tradeNo);
    OrderDetail order = co_await reading;
    if (!alive || !handle_.open()) co_return;
    state_.methodsLoading = true;
    refresh();
    Task<std::vector<PaymentData>> listing = fetchPaymentMethods(panel_);
    std::vector<PaymentData> methods = co_await listing;
    if (!alive || !handle_.open()) co_return;
    state_.tradeNo = tradeNo;
    state_.order = std::move(order);
    state_.methods = std::move(methods);
    if (state_.methods.empty()) {
      state_.selectedMethod.reset();
    } else {
      state_.selectedMethod = state_.methods.front().id;
    }
    state_.methodsLoading = false;
    state_.submitting = false;
    state_.step = 1;
    refresh();
  } catch (const std::exception& e) {
    if (!alive || !handle_.open()) co_return;
    state_.submitting = false;
    state_.methodsLoading = false;
    refresh();
    AppToast::error(*this, extractErrorMessage(e, "purchase.order_failed"));
    appLogger.error(std::string("order creation failed: ") + e.what());
  }
}

Task<void> BuySheet::_pay(std::string tradeNo, std::int64_t methodId) {
  const Lifetime::Guard alive = lifetime_.guard();
  state_.paying = true;
  refresh();
  nlohmann::json answer;
  try {
    Task<nlohmann::json> paying = checkoutOrder(panel_, tradeNo, methodId);
    answer = co_await paying;
  } catch (const std::exception& e) {
    if (!alive || !handle_.open()) co_return;
    state_.paying = false;
    refresh();
    AppToast::error(*this, extractErrorMessage(e, "purchase.pay_failed"));
    co_return;
  }
  if (!alive || !handle_.open()) co_return;
  if (answer.is_string() && answer.get_ref<const std::string&>().starts_with("http")) {
    try {
      _openUrl(answer.get<std::string>());
    } catch (const std::exception& e) {
      // The order stays unpaid on the panel, where the order list can pay it.
      appLogger.warning(std::string("[Purchase] the payment page was not opened: ") + e.what());
      AppToast::error(*this, tr("purchase.pay_failed"));
    }
  } else {
    AppToast::success(*this, tr("purchase.pay_success"));
  }
  // Last: in a hidden window the sheet does not slide out, and closing
  // frees it at once.
  handle_.close();
}

}  // namespace app
