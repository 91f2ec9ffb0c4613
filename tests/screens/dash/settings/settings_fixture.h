#pragma once
// The settings tab on a page of its own against the demo panel, signed in
// as the demo account, with the rows a test chooses; and the lookups of
// controls in sheets, which sit over the page rather than on it.
#include <memory>
#include <string>

#include "app/screens/dash/settings/settings_page.h"
#include "tests/screens/screen_harness.h"

namespace settings_test {

class SettingsScreen : public app::Screen {
 public:
  SettingsScreen(app::AppServices& services, app::SettingsRows rows);
  app::SettingsPage page;
};

// What the demo build has, as a starting point for a test's own rows.
app::SettingsRows demoRows();

class SettingsFixture : public screen_test::ScreenHarness {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the page and waits until its account load has ended.
  app::SettingsPage& open(app::SettingsRows rows = demoRows());
  app::SettingsPage& page() { return top<SettingsScreen>()->page; }

  // Scrolls the settings list until `target` is in view, then clicks it.
  void tap(Gtk::Widget& target);
  void tapNamed(const Glib::ustring& name) { tap(named(name)); }
  // A mapped control anywhere in the view (a sheet's too) by its accessible name.
  Gtk::Widget* findInView(const Glib::ustring& name);
  void clickInView(const Glib::ustring& name);
  bool sheetShowing();
  // The requests the panel received for `path`.
  int requestsTo(const std::string& path);
  std::string lastBodyTo(const std::string& path);
  bool shows(const std::string& text);
};

}  // namespace settings_test
