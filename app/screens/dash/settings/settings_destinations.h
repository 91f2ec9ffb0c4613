#pragma once
// Where the settings tab's rows lead to pages and sheets that live outside
// this folder: one function per destination, all in this one place.
#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>

#include "app/models/subscribe_data.h"

namespace app {

class AppServices;

struct SettingsDestinations {
  static void openOrders(Gtk::Widget& from, AppServices& services);
  static void openTickets(Gtk::Widget& from, AppServices& services);
  static void openInvite(Gtk::Widget& from, AppServices& services);
  // `onDone` runs when the deposit or the redeem has been made.
  static void openDeposit(Gtk::Widget& from, AppServices& services, std::function<void()> onDone);
  static void openRedeem(Gtk::Widget& from, AppServices& services, std::function<void()> onDone);
  // `subscribe`: the user's subscription when it could be loaded.
  static void openLiveChat(Gtk::Widget& from, AppServices& services,
                           std::optional<SubscribeData> subscribe);
  // `onChanged` runs when the advanced settings changed the proxy mode.
  static void openProxySettings(Gtk::Widget& from, AppServices& services,
                                std::optional<std::string> mode, std::function<void()> onChanged);
};

}  // namespace app
