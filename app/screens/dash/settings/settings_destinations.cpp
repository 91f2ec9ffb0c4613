#include "app/screens/dash/settings/settings_destinations.h"

#include <memory>

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/platform/localization.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/invite/invite_page.h"
#include "app/screens/dash/settings/orders/orders_page.h"
#include "app/screens/dash/settings/proxy/proxy_settings_page.h"
#include "app/screens/dash/settings/sub_page_frame.h"
#include "app/screens/dash/settings/wallet/deposit_sheet.h"
#include "app/screens/dash/settings/wallet/redeem_sheet.h"
#include "app/services/app_services.h"

namespace app {

namespace {

// The destination's page until its own screen is in: its title and a way back.
void openTitledPage(Gtk::Widget& from, const char* titleKey) {
  Shell::of(from).navigator().push(std::make_unique<SubPageFrame>(tr(titleKey)));
}

}  // namespace

void SettingsDestinations::openOrders(Gtk::Widget& from, AppServices& services) {
  Shell::of(from).navigator().push(std::make_unique<OrdersPage>(services));
}

void SettingsDestinations::openTickets(Gtk::Widget& from, AppServices&) {
  openTitledPage(from, "settings.my_tickets");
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
                                        std::optional<SubscribeData>) {
  openTitledPage(from, "settings.support");
}

void SettingsDestinations::openProxySettings(Gtk::Widget& from, AppServices& services,
                                             std::optional<std::string> mode,
                                             std::function<void()> onChanged) {
  Shell::of(from).navigator().push(
      std::make_unique<ProxySettingsPage>(services, std::move(mode), std::move(onChanged)));
}

}  // namespace app
