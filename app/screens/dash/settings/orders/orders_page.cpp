#include "app/screens/dash/settings/orders/orders_page.h"

#include <any>

#include "app/components/kit/pressable.h"
#include "app/components/kit/tinted_pill.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/components/theme/theme.h"
#include "app/models/billing_period.h"
#include "app/models/json_read.h"
#include "app/models/money_format.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/orders/order_detail_page.h"
#include "app/screens/dash/settings/store/order_look.h"
#include "app/screens/text_style.h"
#include "app/services/app_services.h"
#include "app/services/request.h"

namespace app {

OrdersPage::OrdersPage(AppServices& services) : StorePage("orders.title"), services_(services) {
  rows().set_spacing(10);
}

Task<void> OrdersPage::load() {
  const Lifetime::Guard alive = lifetime().guard();
  Task<HttpResponse> request = services_.panel().client().get("user/order/fetch");
  const HttpResponse response = co_await request;
  if (!alive) co_return;
  orders_.clear();
  for (const nlohmann::json& object : listOfObjects(extractData(response).value_or(nullptr))) {
    orders_.push_back(OrderRecord::fromJson(object));
  }
  showOrders();
}

void OrdersPage::showOrders() {
  for (Gtk::Widget* row : rows().get_children()) rows().remove(*row);
  if (orders_.empty()) {
    auto& none = *Gtk::make_managed<Gtk::Label>(tr("orders.no_orders"));
    none.get_style_context()->add_class("oc-muted");
    none.set_margin_top(120);
    setTextStyle(none, 15);
    none.show();
    rows().pack_start(none, Gtk::PACK_SHRINK);
    return;
  }
  for (const OrderRecord& order : orders_) rows().pack_start(orderCard(order), Gtk::PACK_SHRINK);
}

Gtk::Widget& OrdersPage::orderCard(const OrderRecord& order) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const OrderStatusLook look = orderStatusLook(order.status);
  auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);

  auto& top = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto& number = *Gtk::make_managed<Gtk::Label>(order.tradeNo);
  number.set_xalign(0);
  number.set_ellipsize(Pango::ELLIPSIZE_END);
  setTextStyle(number, 12, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
  // Tabular digits, so the numbers of the cards line up.
  Pango::AttrList attributes = number.get_attributes();
  auto tabular = Pango::Attribute::create_attr_font_features("tnum");
  attributes.insert(tabular);
  number.set_attributes(attributes);
  top.pack_start(number, Gtk::PACK_EXPAND_WIDGET);
  const Color tone = toneColor(look.chipTone);
  auto& chip = *Gtk::make_managed<TintedPill>(10);
  chip.setFill(tone.withAlpha(0.14));
  auto& state = *Gtk::make_managed<Gtk::Label>(tr(look.labelKey));
  setTextStyle(state, 12, Pango::WEIGHT_SEMIBOLD, tone);
  chip.pack_start(state, Gtk::PACK_SHRINK);
  chip.setPadding(10, 3);
  chip.set_valign(Gtk::ALIGN_CENTER);
  top.pack_end(chip, Gtk::PACK_SHRINK);
  column.pack_start(top, Gtk::PACK_SHRINK);

  auto& divider = *Gtk::make_managed<Gtk::Separator>();
  column.pack_start(divider, Gtk::PACK_SHRINK);

  auto& bottom = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto& left = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  if (const std::string period = periodLabel(order.period); !period.empty()) {
    auto& label = *Gtk::make_managed<Gtk::Label>(period);
    label.set_xalign(0);
    setTextStyle(label, 14, Pango::WEIGHT_MEDIUM, scheme.onSurface);
    left.pack_start(label, Gtk::PACK_SHRINK);
  }
  auto& time = *Gtk::make_managed<Gtk::Label>(formatOrderTime(order.createdAt));
  time.set_xalign(0);
  setTextStyle(time, 12, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
  left.pack_start(time, Gtk::PACK_SHRINK);
  bottom.pack_start(left, Gtk::PACK_EXPAND_WIDGET);
  auto& amount = *Gtk::make_managed<Gtk::Label>(formatPriceTwoDecimals(order.totalAmount));
  setTextStyle(amount, 20, Pango::WEIGHT_BOLD, scheme.onSurface);
  bottom.pack_end(amount, Gtk::PACK_SHRINK);
  column.pack_start(bottom, Gtk::PACK_SHRINK);

  auto& card = storeCard(column);
  auto& tap = *Gtk::make_managed<Pressable>(
      card, [this, tradeNo = order.tradeNo] { detach(_openOrder(tradeNo)); });
  tap.setAccessibleName(order.tradeNo);
  tap.show_all();
  return tap;
}

Task<void> OrdersPage::_openOrder(std::string tradeNo) {
  const Lifetime::Guard alive = lifetime().guard();
  auto page = std::make_unique<OrderDetailPage>(services_, tradeNo);
  Task<std::any> closed = Shell::of(*this).navigator().pushForResult(std::move(page));
  const std::any result = co_await closed;
  if (!alive) co_return;
  if (const bool* cancelled = std::any_cast<bool>(&result); cancelled && *cancelled) reload();
}

}  // namespace app
