#pragma once
// The signed-in user's main screen: the home, plans and settings tabs under
// a floating tab bar. The three pages are built once and kept while the
// dashboard lives, so the home tab's connection work goes on while another
// tab is shown; the dashboard tells the pages when the user moves between
// them. The home tab is built with the dashboard; the plans and settings
// tabs follow in idle turns of their own once it has shown (or at once when
// asked for), so the first frame carries only what it shows.
#include <gtkmm.h>

#include <memory>

#include "app/components/shell/screen.h"
#include "app/screens/dash/home/home_page.h"
#include "app/screens/dash/purchase/purchase_page.h"
#include "app/screens/dash/settings/settings_page.h"
#include "app/screens/dash/tab_bar.h"

namespace app {

class AppServices;

class DashboardScreen : public Screen {
 public:
  enum Tab : int { kHome = 0, kPlans = 1, kSettings = 2 };

  explicit DashboardScreen(AppServices& services);
  ~DashboardScreen() override;

  int selectedIndex() const { return selected_; }

  // The home tab's way to the plans (its "buy now"): only switches tabs.
  void openPlans();

  HomePage& homePage() { return home_; }
  PurchasePage& purchasePage();
  SettingsPage& settingsPage();
  TabBar& tabBar() { return bar_; }

  // Ctrl+1, Ctrl+2 and Ctrl+3 open the tabs as a tap on them does.
  bool onShortcut(guint keyval, GdkModifierType modifiers) override;

 private:
  // A tap on tab `index` of the bar.
  void _onTabTapped(int index);
  void show(int index);
  void on_map() override;
  // Builds the next tab not built yet; false once all are.
  bool buildNextPage();
  void addPage(Gtk::Widget& page, int index);

  AppServices& services_;
  int selected_ = kHome;
  Gtk::Overlay body_;
  Gtk::Stack pages_;
  HomePage home_;
  std::unique_ptr<PurchasePage> purchase_;
  std::unique_ptr<SettingsPage> settings_;
  TabBar bar_;
  sigc::connection pendingPages_;
};

}  // namespace app
