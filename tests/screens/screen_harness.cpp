#include "tests/screens/screen_harness.h"

#include <glib/gstdio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <stdexcept>

#include "app/components/shell/toast_layer.h"
#include "app/components/theme/theme.h"
#include "app/platform/paths.h"
#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/log/log_buffer.h"
#include "app/services/request.h"
#include "app/services/singbox/singbox_binary.h"
#include "app/services/singbox/singbox_service.h"
#include "app/services/theme_prefs.h"
#include "tests/services/connection/demo_session.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tests/support/synthetic_input.h"
#include "tests/support/widget_tree.h"
#include "tests/support/x_server.h"
#include "tools/demo_panel/seed_data.h"

namespace screen_test {

namespace {

using namespace std::chrono_literals;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using testing_support::runToEnd;

// The user's data, configuration and cache folders, private to this test
// program and removed when it ends: preferences, the core and the support
// files never touch the real ones. GLib reads these variables once, so this
// runs before anything asks for them.
const std::string& privateUserFolders() {
  // Never destroyed: the clean-up at exit still reads it.
  static const std::string* const root = [] {
    // g_mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
    // buffer.
    auto* path = new std::string(std::string(g_get_tmp_dir()) + "/screen-test-XXXXXX");
    if (g_mkdtemp(path->data()) == nullptr) throw std::runtime_error("no temporary folder");
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      g_setenv(variable, (*path + "/" + variable).c_str(), TRUE);
    }
    // std::atexit takes a plain function, so the lambda captures nothing and reaches the path
    // through the static pointer.
    std::atexit([] { std::filesystem::remove_all(*root); });
    return path;
  }();
  return *root;
}

// A control by its accessible name. Labels are left out: their text is
// their name, so a button's label would answer for the button.
bool isAccessiblyNamed(Gtk::Widget& widget, const Glib::ustring& name) {
  if (!widget.get_mapped() || dynamic_cast<Gtk::Label*>(&widget)) return false;
  auto accessible = widget.get_accessible();
  return accessible && accessible->get_name() == name;
}

}  // namespace

void ScreenHarness::SetUp() {
  const std::string& folders = privateUserFolders();
  ASSERT_EQ(app::supportDirectory().rfind(folders, 0), 0u)
      << "the support folder was fixed before the test could move it";
  if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "needs a display";
  if (!testing_support::xtestAvailable()) GTEST_SKIP() << "needs the XTest extension's library";
  app::ThemePrefs::themeNotifier().set(app::ThemeMode::Light);
  app::Theme::instance().attach(*app::Color::fromHex("#7154fe"));

  services_ = std::make_unique<app::AppServices>(app::Preferences::instance(), app::SecretStore::instance());
  panel.start();
  services_->panel()._setupApiClient(panel.siteAddress(), app::PanelSettings{});
  runToEnd(services_->panel().clearAuthToken());
  app::LogBuffer::instance().clear();

  window_ = std::make_unique<Gtk::Window>();
  window_->set_default_size(400, 647);
  window_->set_resizable(false);
  view_ = Gtk::make_managed<embedding::AppView>(embedding::Project("/assets", "/lib/appcore.so"),
                                                nullptr);
  window_->add(*view_);
  shell_ = &app::Shell::attach(*view_);
  view_->show();
  window_->show();
  ASSERT_TRUE(pumpUntil([this] { return view_->get_mapped(); }));
  // Keys reach the window that has the keyboard focus; with no window
  // manager the X server gives it to the window under the pointer.
  testing_support::movePointerTo(*window_, 200, 320);
  ASSERT_TRUE(pumpUntil([this] { return window_->is_active(); })) << "the window never got focus";
}

void ScreenHarness::TearDown() {
  window_.reset();
  // No core a screen started outlives its test.
  if (services_) {
    finish(services_->core().stop());
    runToEnd(services_->panel().clearAuthToken());
  }
  services_.reset();
  // Requests the services cancelled end on the loop, while the clock lives.
  pumpFor(100ms);
  clock_.advance(1s);
}

void ScreenHarness::showPage(std::unique_ptr<app::Screen> page) {
  shell_->navigator().replaceAll(std::move(page));
  settle();
}

void ScreenHarness::settle() {
  // A page can be mapped while it still slides, and a click aimed then would miss, because its
  // target moves on. The top page is looked up again at each poll.
  ASSERT_TRUE(pumpUntil([this] {
    // The navigator's pages sit in one stack, which runs the slides.
    auto* stack = dynamic_cast<Gtk::Stack*>(topScreen()->get_parent());
    return topScreen()->get_mapped() && stack && !stack->get_transition_running();
  })) << "the page never came to rest on screen";
}

app::Screen* ScreenHarness::topScreen() {
  return shell_->navigator().top();
}

void ScreenHarness::signInDemoAccount() {
  test_services::signInDemoAccount(panel, services_->panel());
}

void ScreenHarness::removeDemoPlan() {
  panel.demoAccount().planId.reset();
}

void ScreenHarness::installStandinCore() {
  test_services::installStandinCore();
}

Gtk::Widget& ScreenHarness::named(const Glib::ustring& name) {
  const auto found = testing_support::findWidgets(
      *topScreen(), [&](Gtk::Widget& w) { return isAccessiblyNamed(w, name); });
  if (found.size() != 1) {
    ADD_FAILURE() << found.size() << " widgets named \"" << name << "\" on the page";
    // The recorded failure alone would not stop the test, and there is no widget to return a
    // reference to.
    throw std::runtime_error("no single widget named " + name);
  }
  return *found.front();
}

int ScreenHarness::requestsTo(const std::string& path) {
  return static_cast<int>(std::count_if(panel.received().begin(), panel.received().end(),
                                        [&](const auto& r) { return r.path == path; }));
}

nlohmann::json ScreenHarness::lastBodyTo(const std::string& path) {
  const auto& all = panel.received();
  const auto found =
      std::find_if(all.rbegin(), all.rend(), [&](const auto& r) { return r.path == path; });
  if (found == all.rend()) throw std::runtime_error("nothing was sent to " + path);
  return nlohmann::json::parse(found->body);
}

Gtk::Widget& ScreenHarness::namedIn(Gtk::Widget& root, const Glib::ustring& name) {
  const auto found = testing_support::findWidgets(
      root, [&](Gtk::Widget& w) { return isAccessiblyNamed(w, name); });
  if (found.size() != 1) {
    ADD_FAILURE() << found.size() << " controls named \"" << name << "\" there";
    throw std::runtime_error("no single control named " + name);
  }
  return *found.front();
}

Gtk::Entry& ScreenHarness::entryNamed(const Glib::ustring& name) {
  auto* entry = dynamic_cast<Gtk::Entry*>(&named(name));
  if (entry == nullptr) throw std::runtime_error(name + " is not a text field");
  return *entry;
}

bool ScreenHarness::showsNamed(const Glib::ustring& name) {
  return !testing_support::findWidgets(*topScreen(), [&](Gtk::Widget& w) {
            return isAccessiblyNamed(w, name);
          }).empty();
}

std::vector<std::string> ScreenHarness::shownTexts() {
  std::vector<std::string> texts;
  for (Gtk::Widget* w : testing_support::findWidgets(*topScreen(), [](Gtk::Widget& w) {
         return dynamic_cast<Gtk::Label*>(&w) && w.get_mapped();
       })) {
    // get_text gives the full text without markup, even where the label is cut short on screen.
    texts.push_back(static_cast<Gtk::Label*>(w)->get_text());
  }
  return texts;
}

bool ScreenHarness::toastShows(const std::string& text) {
  // Toasts lie over the pages, so the whole view is searched, not the top page.
  return !testing_support::findWidgets(*view_, [&](Gtk::Widget& w) {
            auto accessible = w.get_accessible();
            return accessible && accessible->get_role() == Atk::ROLE_NOTIFICATION &&
                   accessible->get_name() == text;
          }).empty();
}

std::size_t ScreenHarness::toastCount() {
  return shell_->toasts().count();
}

void ScreenHarness::click(Gtk::Widget& target) {
  // GTK gives a widget that has not been laid out a width of 1, so a larger one means its place is
  // known.
  ASSERT_TRUE(pumpUntil([&] { return target.get_mapped() && target.get_allocated_width() > 1; }))
      << "clicking a widget that is not on screen";
  int x = 0, y = 0;
  // Turns the target's centre into window coordinates. A 100 x 40 button at (50, 300) is clicked
  // at (100, 320).
  ASSERT_TRUE(target.translate_coordinates(*window_, target.get_allocated_width() / 2,
                                           target.get_allocated_height() / 2, x, y));
  testing_support::movePointerTo(*window_, x, y);
  for (bool down : {true, false}) testing_support::pressButton(1, down);
  // Gives the events time to come back from the X server and be handled. The manual clock stands
  // still, so an animation the click starts stays at its beginning.
  pumpFor(20ms);
}

void ScreenHarness::press(guint keyval, GdkModifierType modifiers) {
  testing_support::sendKey(*window_, keyval, modifiers);
  pumpFor(20ms);
}

void ScreenHarness::advance(std::chrono::milliseconds by) {
  clock_.advance(by);
  pumpFor(50ms);
}

// The deadline is real time, but each round runs the loop for 10 ms and moves the manual clock by
// 100 ms. A 5 s timer thus comes due after 50 rounds, about half a second.
void ScreenHarness::finish(app::Task<void> task) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!task.done()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the task did not end in time";
    pumpFor(10ms);
    clock_.advance(100ms);
  }
  testing_support::resultOf(task);
}

}  // namespace screen_test
