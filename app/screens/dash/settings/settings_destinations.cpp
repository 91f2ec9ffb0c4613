#include "app/screens/dash/settings/settings_destinations.h"

#include <memory>

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/chat/crisp_helper.h"
#include "app/screens/dash/settings/invite/invite_page.h"
#include "app/screens/dash/settings/orders/orders_page.h"
#include "app/screens/dash/settings/proxy/proxy_settings_page.h"
#include "app/screens/dash/settings/tickets/ticket_page.h"
#include "app/screens/dash/settings/wallet/deposit_sheet.h"
#include "app/screens/dash/settings/wallet/redeem_sheet.h"
#include "app/services/app_services.h"

namespace app {

void SettingsDestinations::openOrders(Gtk::Widget& from, AppServices& services) {
  Shell::of(from).navigator().push(std::make_unique<OrdersPage>(services));
}

void SettingsDestinations::openTickets(Gtk::Widget& from, AppServices& services) {
  Shell::of(from).navigator().push(std::make_unique<TicketPage>(services));
}

void SettingsDestinations::openInvite(Gtk::Widget& from, AppServices& services) {
  Shell::of(from).navigator().push(std::make_unique<InvitePage>(services));
}

void SettingsDestinations::openDeposit(Gtk::Widget& from, AppServices& services,
                                       std::function<void()> onDone) {
  detach(showDepositSheet(from, services.panel().client(), std::move(onDone)));
}

void SettingsDestinations::openRedeem(Gtk::Widget& from, AppServices& services,
                                      std::function<void()> onDone) {
  detach(showRedeemSheet(from, services.panel().client(), std::move(onDone)));
}

void SettingsDestinations::openLiveChat(Gtk::Widget& from, AppServices&,
                                        std::optional<SubscribeData> subscribe) {
  CrispHelper::open(from, std::move(subscribe));
}

void SettingsDestinations::openProxySettings(Gtk::Widget& from, AppServices& services,
                                             std::optional<std::string> mode,
                                             std::function<void()> onChanged) {
  Shell::of(from).navigator().push(
      std::make_unique<ProxySettingsPage>(services, std::move(mode), std::move(onChanged)));
}

}  // namespace app
