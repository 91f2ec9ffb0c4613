#include "app/screens/dash/dashboard_screen.h"

#include <gdk/gdkkeysyms.h>

#include "app/services/app_services.h"

#include <string>
#include <vector>

namespace app {

namespace {

// In tab order. The icon font has one form of each symbol, so the selected
// tab stands out by colour, size and label weight rather than by a filled
// variant of its icon.
const std::vector<TabItem>& tabItems() {
  static const std::vector<TabItem> items = {
      {"home", "tab.home"},
      {"shopping_bag", "tab.purchase"},
      {"settings", "tab.settings"},
  };
  return items;
}

std::string pageName(int index) {
  return "tab" + std::to_string(index);
}

}  // namespace

DashboardScreen::DashboardScreen(AppServices& services)
    : services_(services),
      home_(services, [this] { openPlans(); }),
      bar_(tabItems(), [this](int index) { _onTabTapped(index); }) {
  get_style_context()->add_class("oc-dashboard");
  // Only the shown tab is measured and drawn; the others stay built with
  // their state.
  pages_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  pages_.set_homogeneous(false);
  addPage(home_, kHome);
  body_.add(pages_);
  body_.add_overlay(bar_);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  show(selected_);
}

DashboardScreen::~DashboardScreen() {
  pendingPages_.disconnect();
}

void DashboardScreen::on_map() {
  Screen::on_map();
  if (pendingPages_.connected() || (purchase_ && settings_)) return;
  // Below the frame clock's priority: each tab is built after the frame
  // before it has been drawn, one tab per turn.
  pendingPages_ = Glib::signal_idle().connect([this] { return buildNextPage(); }, Glib::PRIORITY_DEFAULT_IDLE);
}

bool DashboardScreen::buildNextPage() {
  if (!purchase_) {
    purchasePage();
  } else if (!settings_) {
    settingsPage();
  }
  return !(purchase_ && settings_);
}

PurchasePage& DashboardScreen::purchasePage() {
  if (!purchase_) {
    purchase_ = std::make_unique<PurchasePage>(services_.panel());
    addPage(*purchase_, kPlans);
  }
  return *purchase_;
}

SettingsPage& DashboardScreen::settingsPage() {
  if (!settings_) {
    settings_ = std::make_unique<SettingsPage>(services_);
    addPage(*settings_, kSettings);
  }
  return *settings_;
}

void DashboardScreen::addPage(Gtk::Widget& page, int index) {
  pages_.add(page, pageName(index));
  page.show();
}

void DashboardScreen::_onTabTapped(int index) {
  if (index == selected_) return;
  if (index != kHome) {
    // Also from settings to plans: the carousel may have been resumed since.
    home_.state()._pauseNoticeTimer();
  } else {
    // Reloads only when the last load is five minutes old or more.
    home_.state().refresh();
    home_.state().resumeCarousel();
  }
  // The core's mode may have changed on the home tab since (a settings tab
  // built now reads it as it is built).
  if (index == kSettings && settings_) detach(settings_->_loadClashMode());
  show(index);
}

bool DashboardScreen::onShortcut(guint keyval, GdkModifierType modifiers) {
  if (modifiers != GDK_CONTROL_MASK) return false;
  int index = -1;
  if (keyval >= GDK_KEY_1 && keyval <= GDK_KEY_3) index = static_cast<int>(keyval - GDK_KEY_1);
  if (keyval >= GDK_KEY_KP_1 && keyval <= GDK_KEY_KP_3)
    index = static_cast<int>(keyval - GDK_KEY_KP_1);
  if (index < 0) return false;
  _onTabTapped(index);
  return true;
}

void DashboardScreen::openPlans() {
  show(kPlans);
}

void DashboardScreen::show(int index) {
  if (index == kPlans) purchasePage();
  if (index == kSettings) settingsPage();
  selected_ = index;
  pages_.set_visible_child(pageName(index));
  bar_.setSelected(index);
}

}  // namespace app
