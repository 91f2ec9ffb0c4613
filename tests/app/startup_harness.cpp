#include "tests/app/startup_harness.h"

#include <algorithm>

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/components/theme/theme.h"
#include "app/services/native_plugins.h"
#include "app/services/theme_prefs.h"
#include "tests/support/loop.h"
#include "tests/support/synthetic_input.h"
#include "tests/support/widget_tree.h"
#include "tests/support/x_server.h"

namespace startup_test {

using testing_support::pumpUntil;

namespace {

// stepsTaken() keeps just these names; a new scripted step has to be added here or it is silently
// filtered out.
const std::vector<std::string> kStepNames = {"stopCore",   "ensureCore", "discoverApi",
                                             "checkLogin", "clearProxy", "quit"};

// Takes `name` by value because a coroutine copies its parameters into its frame; a reference
// could dangle once the caller's temporary is gone. The entry is written before the throw, so a
// failing step still counts as called.
app::Task<void> recordStep(Journal* journal, std::string name, bool fail) {
  journal->push_back(name);
  if (fail) throw std::runtime_error(name + " failed");
  co_return;
}

app::Task<std::optional<std::string>> scriptedDiscovery(Journal* journal, Script* script) {
  journal->push_back("discoverApi");
  if (script->discoveryFails) throw std::runtime_error("discovery broke");
  if (script->holdDiscovery) {
    // Waits on a copy, because release() empties the optional in the script before it resolves the
    // hold.
    app::Deferred<> hold = *script->holdDiscovery;
    co_await hold;
  }
  // Read after the wait, so a test can still change the answer while discovery is held.
  co_return script->api;
}

app::Task<bool> scriptedLoginCheck(Journal* journal, Script* script) {
  journal->push_back("checkLogin");
  co_return script->signedIn;
}

}  // namespace

void StartupHarness::SetUp() {
  // The skip returns here with the pointers still null, and TearDown() runs all the same, so it
  // has to cope with a half-built fixture.
  if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "needs a display";
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Light);
  app::Theme::instance().attach(*app::Color::fromHex("#7154fe"));

  window = std::make_shared<RecordingWindow>(journal);
  proxy = std::make_shared<RecordingProxy>(journal);
  gtkWindow = std::make_unique<Gtk::Window>();
  gtkWindow->set_default_size(400, 647);
  // A managed widget: once added below, it belongs to the window and is destroyed with it. `view`
  // is therefore a plain pointer that must not be used after `gtkWindow` is reset.
  view = Gtk::make_managed<embedding::AppView>(embedding::Project("/assets", "/lib/appcore.so"),
                                               nullptr);
  view->registry().registerPlugin(embedding::kWindowManagerKey, window);
  view->registry().registerPlugin(embedding::kSystemProxyKey, proxy);
  app::NativePlugins::use(view->registry());
  gtkWindow->add(*view);
  app::Shell::attach(*view);

  // The lambdas capture plain pointers to fixture members, which stay valid when `steps` is copied
  // into the app.
  Journal* j = &journal;
  Script* s = &script;
  steps.stopCore = [j] { return recordStep(j, "stopCore", false); };
  steps.ensureCore = [j, s] { return recordStep(j, "ensureCore", s->ensureFails); };
  steps.discoverApi = [j, s] { return scriptedDiscovery(j, s); };
  steps.checkLogin = [j, s] { return scriptedLoginCheck(j, s); };
  steps.quitApplication = [j] { j->push_back("quit"); };
}

void StartupHarness::TearDown() {
  app_.reset();
  // A bootstrap still held wakes up to a state that is gone.
  if (script.holdDiscovery) script.holdDiscovery->resolve();
  gtkWindow.reset();
  app::NativePlugins::use(embedding::PluginRegistry());
  clock_.advance(std::chrono::seconds(1));
}

void StartupHarness::start() {
  app_ = std::make_unique<app::StartupApp>(*view, services, steps);
  view->show();
  gtkWindow->show();
}

void StartupHarness::waitForBootstrap() {
  // Also requires an ensureCore entry, since "not running" holds as well for a bootstrap that has
  // not begun. After a retry this helps only if the journal was cleared first.
  ASSERT_TRUE(pumpUntil([this] {
    return std::count(journal.begin(), journal.end(), "ensureCore") > 0 && !state().running();
  })) << "the bootstrap did not end";
}

void StartupHarness::release() {
  ASSERT_TRUE(script.holdDiscovery);
  // Copies the hold and empties the script before resolving. Discovery then continues, while a
  // later attempt finds no hold and answers at once.
  app::Deferred<> hold = *script.holdDiscovery;
  script.holdDiscovery.reset();
  hold.resolve();
}

void StartupHarness::press(guint keyval, GdkModifierType modifiers) {
  testing_support::sendKey(*gtkWindow, keyval, modifiers);
}

void StartupHarness::giveWindowKeyboardFocus() {
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  // gdk_event_free() drops a reference to the event's window, so one is taken here to keep the
  // count balanced.
  event->focus_change.window = GDK_WINDOW(g_object_ref(gtkWindow->get_window()->gobj()));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = TRUE;
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  // Hands the event straight to GTK, so the focus change does not depend on a window manager.
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void StartupHarness::showPage(std::unique_ptr<app::Screen> page) {
  app::Shell::of(*view).navigator().replaceAll(std::move(page));
  view->show();
  gtkWindow->show();
  ASSERT_TRUE(pumpUntil([this] { return topScreen()->get_mapped(); }));
}

app::Screen* StartupHarness::topScreen() {
  return app::Shell::of(*view).navigator().top();
}

std::vector<Gtk::Widget*> StartupHarness::find(Gtk::Widget& root,
                                               const std::function<bool(Gtk::Widget&)>& match) {
  return testing_support::findWidgets(root, match);
}

Gtk::Button* StartupHarness::buttonNamed(Gtk::Widget& root, const Glib::ustring& name) {
  auto found = find(root, [&](Gtk::Widget& w) {
    return dynamic_cast<Gtk::Button*>(&w) && w.get_accessible()->get_name() == name;
  });
  return found.empty() ? nullptr : dynamic_cast<Gtk::Button*>(found.front());
}

std::vector<std::string> StartupHarness::shownTexts() {
  std::vector<std::string> texts;
  if (topScreen() == nullptr) return texts;
  for (Gtk::Widget* w : find(*topScreen(), [](Gtk::Widget& w) {
         return dynamic_cast<Gtk::Label*>(&w) && w.is_visible();
       })) {
    // The static_cast is sound because the filter has already checked the type with dynamic_cast.
    texts.push_back(static_cast<Gtk::Label*>(w)->get_text());
  }
  return texts;
}

std::vector<std::string> StartupHarness::stepsTaken() const {
  std::vector<std::string> taken;
  std::copy_if(journal.begin(), journal.end(), std::back_inserter(taken), [](const std::string& e) {
    return std::find(kStepNames.begin(), kStepNames.end(), e) != kStepNames.end();
  });
  return taken;
}

}  // namespace startup_test
