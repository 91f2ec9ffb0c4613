#pragma once
// The account's orders on the panel, newest first as the panel lists them:
// one card per order with its number, state, period, time and amount.
// Tapping a card opens the order; an order cancelled there reloads the list.
#include <string>
#include <vector>

#include "app/models/order_record.h"
#include "app/screens/dash/settings/store/store_page.h"

namespace app {

class AppServices;
class PanelSession;

class OrdersPage : public StorePage {
 public:
  explicit OrdersPage(AppServices& services);

  const std::vector<OrderRecord>& orders() const { return orders_; }

 protected:
  Task<void> load() override;
  void redraw() override { showOrders(); }

 private:
  void showOrders();
  Gtk::Widget& orderCard(const OrderRecord& order);
  Task<void> _openOrder(std::string tradeNo);

  AppServices& services_;
  std::vector<OrderRecord> orders_;
};

}  // namespace app
