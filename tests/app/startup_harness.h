#pragma once
// A real window holding the app's view and shell, the host's plug-ins
// replaced by recording stand-ins, and start-up steps scripted by the test:
// what discovery and the sign-in check answer, and whether discovery holds
// until the test lets it go. Every call lands in one journal, in order.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/runtime/deferred.h"
#include "app/services/app_services.h"
#include "app/startup_app.h"
#include "embedding/app_view.h"
#include "tests/app/fake_plugins.h"
#include "tests/support/manual_clock.h"

namespace startup_test {

struct Script {
  std::optional<std::string> api;  // discovery's answer; none: no panel reachable
  bool signedIn = false;           // the sign-in check's answer
  bool ensureFails = false;        // unpacking the core fails
  bool discoveryFails = false;     // discovery raises instead of answering
  // While set and unresolved, discovery waits for it.
  std::optional<app::Deferred<>> holdDiscovery;
};

class StartupHarness : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The StartupApp on the view, with the scripted steps (the window set-up
  // and the system-proxy clearing are the real ones, on the stand-ins).
  void start();
  app::_StartupAppState& state() { return app_->state(); }
  // Runs the loop until the bootstrap has ended.
  void waitForBootstrap();
  // Holds discovery on the next attempt; release() lets it answer.
  void holdDiscovery() { script.holdDiscovery.emplace(); }
  void release();

  // A key press and release through the window, as from the keyboard: the
  // focused widget gets it first.
  void press(guint keyval, GdkModifierType modifiers = GdkModifierType(0));
  // What the desktop does when the user clicks into the window: it becomes
  // the active window, whose focused widget takes the keys (Tab moves on
  // only from a widget that really has the focus).
  void giveWindowKeyboardFocus();
  // Shows `page` alone in the view's navigator (screens tested on their own).
  void showPage(std::unique_ptr<app::Screen> page);

  // The navigator's top page as T, or nullptr.
  template <class T>
  T* top() {
    return dynamic_cast<T*>(topScreen());
  }
  app::Screen* topScreen();
  // Every widget below `root` for which `match` holds, in tree order.
  static std::vector<Gtk::Widget*> find(Gtk::Widget& root,
                                        const std::function<bool(Gtk::Widget&)>& match);
  // The button below `root` whose accessible name is `name`, or nullptr.
  static Gtk::Button* buttonNamed(Gtk::Widget& root, const Glib::ustring& name);
  // Texts of the visible labels on the top page.
  std::vector<std::string> shownTexts();
  // Only the journal entries that are not window-control calls.
  std::vector<std::string> stepsTaken() const;

  testing_support::ManualClock clock_;  // first: outlives every timer of the view
  Journal journal;
  Script script;
  app::AppServices services{app::Preferences::instance(), app::SecretStore::instance()};
  app::BootstrapSteps steps{services};
  std::shared_ptr<RecordingWindow> window;
  std::shared_ptr<RecordingProxy> proxy;
  std::unique_ptr<Gtk::Window> gtkWindow;
  embedding::AppView* view = nullptr;
  std::unique_ptr<app::StartupApp> app_;
};

}  // namespace startup_test
