#pragma once
// One order: its state, product, amounts, and for a pending order the
// payment methods with pay and cancel. While the order is pending the page
// asks the panel every 5 s whether it changed, and reloads once it has;
// the one poll timer stops with the page. Cancelling closes the page with
// the result true, so the order list reloads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/app_button.h"
#include "app/models/order_record.h"
#include "app/models/payment_data.h"
#include "app/runtime/timer.h"
#include "app/screens/dash/purchase/payment_method_row.h"
#include "app/screens/dash/settings/store/store_page.h"

namespace app {

class AppServices;

class OrderDetailPage : public StorePage {
 public:
  static constexpr Clock::Duration kPollPeriod = std::chrono::seconds(5);

  OrderDetailPage(AppServices& services, std::string tradeNo);

  const std::optional<OrderRecord>& order() const { return order_; }
  const std::vector<PaymentData>& methods() const { return methods_; }
  const std::optional<std::int64_t>& selectedMethod() const { return selectedMethod_; }
  bool polling() const { return poll_.active(); }
  bool paying() const { return paying_; }
  bool cancelling() const { return cancelling_; }
  // The selected method's fee on a pending order's total; 0 without a
  // method or a total, and for a settled order.
  std::int64_t _calcFee() const;

 protected:
  Task<void> load() override;
  void redraw() override { showOrder(); }
  void onHidden() override;

 private:
  void showOrder();
  void showPaymentSection(const OrderRecord& order);
  void selectMethod(std::int64_t id);
  void updatePayment();
  void _startPolling();
  Task<void> _pollOnce();
  Task<void> _checkout(std::int64_t methodId);
  Task<void> _cancelOrder();

  AppServices& services_;
  const std::string tradeNo_;
  std::optional<OrderRecord> order_;
  std::vector<PaymentData> methods_;
  std::optional<std::int64_t> selectedMethod_;
  bool paying_ = false;
  bool cancelling_ = false;
  Timer poll_;
  std::vector<PaymentMethodRow*> methodRows_;
  Gtk::Label* total_ = nullptr;
  AppButton* cancel_ = nullptr;
  AppButton* pay_ = nullptr;
};

}  // namespace app
