#include "app/screens/dash/settings/settings_destinations.h"

#include <memory>

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/sub_page_frame.h"

namespace app {

namespace {

// The destination's page until its own screen is in: its title and a way back.
void openTitledPage(Gtk::Widget& from, const char* titleKey) {
  Shell::of(from).navigator().push(std::make_unique<SubPageFrame>(tr(titleKey)));
}

}  // namespace

void SettingsDestinations::openOrders(Gtk::Widget& from, AppServices&) {
  openTitledPage(from, "settings.my_orders");
}

void SettingsDestinations::openTickets(Gtk::Widget& from, AppServices&) {
  openTitledPage(from, "settings.my_tickets");
}

void SettingsDestinations::openInvite(Gtk::Widget& from, AppServices&) {
  openTitledPage(from, "settings.invite");
}

void SettingsDestinations::openDeposit(Gtk::Widget& from, AppServices&, std::function<void()>) {
  openTitledPage(from, "deposit.action");
}

void SettingsDestinations::openRedeem(Gtk::Widget& from, AppServices&, std::function<void()>) {
  openTitledPage(from, "redeem.title");
}

void SettingsDestinations::openLiveChat(Gtk::Widget& from, AppServices&,
                                        std::optional<SubscribeData>) {
  openTitledPage(from, "settings.support");
}

void SettingsDestinations::openProxySettings(Gtk::Widget& from, AppServices&,
                                             std::optional<std::string>, std::function<void()>) {
  openTitledPage(from, "settings.advanced");
}

}  // namespace app
