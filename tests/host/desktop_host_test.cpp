// desktop_host from the built bundle, as a user starts it: each test runs it
// on an X server of its own (Xvfb, no window manager unless faked) and looks
// at the result from outside with xwininfo and xprop.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/host/child_process.h"
#include "tests/host/fake_window_manager.h"
#include "tests/support/loop.h"
#include "tests/support/x_server.h"

namespace {

using testing_support::appWindowsOf;
using testing_support::ChildProcess;
using testing_support::pumpUntil;
using testing_support::runX11Tool;
using testing_support::windowIdsOf;
using testing_support::xprop;
using testing_support::XWindow;
using namespace std::chrono_literals;

// Generous: the tests run under AddressSanitizer on two cores.
constexpr auto kDeadline = 30s;

std::string bundleDir() {
  const char* dir = std::getenv("APP_BUNDLE_DIR");
  return dir != nullptr ? dir : DEFAULT_BUNDLE_DIR;
}

// The colour of one pixel of a window ("srgb(r,g,b)"), "" without ImageMagick.
std::string pixelOf(const std::string& display, const std::string& id, int x, int y) {
  g_autofree gchar* import = g_find_program_in_path("import");
  if (import == nullptr) return {};
  const std::string text =
      runX11Tool(display, {"import", "-window", id, "-crop",
                           "1x1+" + std::to_string(x) + "+" + std::to_string(y), "txt:-"});
  const auto at = text.find("srgb(");
  return at == std::string::npos ? text : text.substr(at, text.find(')', at) - at + 1);
}

constexpr const char* kPageColour = "srgb(242,242,247)";  // the stand-in app's page, #F2F2F7

class DesktopHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xwininfo", "xprop"}) {
      g_autofree gchar* path = g_find_program_in_path(tool);
      if (path == nullptr) GTEST_SKIP() << tool << " is not installed (package x11-utils)";
    }
    host_ = bundleDir() + "/desktop_host";
    ASSERT_TRUE(g_file_test(host_.c_str(), G_FILE_TEST_IS_EXECUTABLE)) << host_;
    server_ = testing_support::XServer::start({"-screen", "0", "1280x800x24"});
    if (!server_) GTEST_SKIP() << "Xvfb cannot be started";
    gchar* dir = g_dir_make_tmp("orvane-host-XXXXXX", nullptr);
    home_ = dir;
    g_free(dir);
  }
  void TearDown() override {
    children_.clear();  // killed and reaped
    server_.reset();
    if (!home_.empty()) {
      g_autofree gchar* quoted = g_shell_quote(home_.c_str());
      std::string command = "rm -rf " + std::string(quoted);
      g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
  }

  // Starts desktop_host with a private home and settings; `extra` overrides.
  ChildProcess& start(std::vector<std::string> args = {},
                      std::map<std::string, std::string> extra = {}) {
    const std::string n = std::to_string(children_.size());
    std::map<std::string, std::string> env = {
        {"DISPLAY", server_->display()},
        {"GDK_BACKEND", "x11"},
        {"NO_AT_BRIDGE", "1"},
        {"HOME", home_},
        {"XDG_CONFIG_HOME", home_ + "/config"},
        {"XDG_DATA_HOME", home_ + "/data"},
        {"XDG_CACHE_HOME", home_ + "/cache"},
        // The app clears the desktop proxy at start: never the real one.
        {"GSETTINGS_BACKEND", "memory"},
    };
    // No session bus: a dead address, so GIO does not auto-launch one.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) env["DBUS_SESSION_BUS_ADDRESS"] = noBus(n);
    for (auto& [k, v] : extra) env[k] = v;
    args.insert(args.begin(), host_);
    auto child = ChildProcess::spawn(args, env, home_ + "/output" + n + ".txt");
    EXPECT_NE(child, nullptr);
    children_.push_back(std::move(child));
    return *children_.back();
  }
  // A session bus address nobody listens on: each start with its own runs
  // as an instance of its own.
  std::string noBus(const std::string& name) const { return "unix:path=" + home_ + "/no-bus" + name; }
  ChildProcess& startWithoutBus(const std::string& name) {
    return start({}, {{"DBUS_SESSION_BUS_ADDRESS", noBus(name)}});
  }

  // The stand-in app library with its page in: the close button hides.
  ChildProcess& startHeld() {
    ChildProcess& host = start({}, {{"LD_LIBRARY_PATH", HOLD_APPCORE_DIR}});
    pumpUntil([&] { return host.output().find("settled") != std::string::npos || host.exited(); },
              kDeadline);
    if (!host.exited()) host.sendSignal(SIGUSR1);
    pumpUntil(
        [&] { return host.output().find("content added") != std::string::npos || host.exited(); },
        kDeadline);
    return host;
  }

  // The host alone: the stand-in app library, its light page released as
  // soon as its entry has run, so what is checked is the host's window shell
  // and not what the real app later does to the window.
  ChildProcess& startHostOnly() {
    ChildProcess& host = start({}, {{"LD_LIBRARY_PATH", HOLD_APPCORE_DIR}});
    pumpUntil([&] { return host.output().find("settled") != std::string::npos || host.exited(); },
              kDeadline);
    if (!host.exited()) host.sendSignal(SIGUSR1);
    return host;
  }

  // The process's one app window, once it satisfies `ready`.
  std::optional<XWindow> waitForWindow(const ChildProcess& child,
                                       const std::function<bool(const XWindow&)>& ready) {
    std::optional<XWindow> found;
    pumpUntil(
        [&] {
          const auto windows = appWindowsOf(server_->display(), child.pid());
          if (windows.size() == 1 && ready(windows.front())) found = windows.front();
          return found.has_value() || child.exited();
        },
        kDeadline);
    return found;
  }
  std::optional<XWindow> waitForViewable(const ChildProcess& child) {
    return waitForWindow(child, [](const XWindow& w) { return w.viewable; });
  }

  static void expectCleanOutput(const ChildProcess& child) {
    const std::string out = child.output();
    EXPECT_EQ(out.find("-CRITICAL"), std::string::npos) << out;
    EXPECT_EQ(out.find("Gtk-WARNING"), std::string::npos) << out;
    EXPECT_EQ(out.find("Failed to register"), std::string::npos) << out;
  }

  std::string host_;
  std::string home_;
  std::unique_ptr<testing_support::XServer> server_;
  std::vector<std::unique_ptr<ChildProcess>> children_;
};

TEST_F(DesktopHostTest, OpensOneFixedSizeWindowWithThePlainTitle) {
  ChildProcess& host = startHostOnly();
  const auto window = waitForViewable(host);
  ASSERT_TRUE(window) << host.output();

  // Exactly one: no other window of the process is on screen.
  int viewable = 0;
  for (const auto& id : windowIdsOf(server_->display(), host.pid())) {
    viewable += runX11Tool(server_->display(), {"xwininfo", "-id", id}).find("IsViewable") !=
                std::string::npos;
  }
  EXPECT_EQ(viewable, 1);

  EXPECT_EQ(window->width, 400);
  EXPECT_EQ(window->height, 647);
  // No window manager at all (not GNOME Shell): the plain title, no header bar.
  EXPECT_EQ(window->name, "Orvane Connect");
  EXPECT_EQ(xprop(server_->display(), window->id, "_GTK_FRAME_EXTENTS")
                .find("_GTK_FRAME_EXTENTS(CARDINAL)"),
            std::string::npos)
      << "client-side decorations (a header bar) in use";
  // Not resizable: the window manager is told min = max = 400 x 647.
  const std::string hints = xprop(server_->display(), window->id, "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified minimum size: 400 by 647"), std::string::npos) << hints;
  EXPECT_NE(hints.find("program specified maximum size: 400 by 647"), std::string::npos) << hints;
  // Program name and class from the application id.
  EXPECT_NE(xprop(server_->display(), window->id, "WM_CLASS")
                .find("\"app.pemtra.app.qiv\", \"App.pemtra.app.qiv\""),
            std::string::npos);
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {  // exported on the session bus
    EXPECT_NE(
        xprop(server_->display(), window->id, "_GTK_APPLICATION_ID").find("\"app.pemtra.app.qiv\""),
        std::string::npos);
  }

  // What shows is the app's page (light), not the black before the first
  // frame, and it reaches the window's top edge: no title bar inside.
  g_autofree gchar* import = g_find_program_in_path("import");
  if (import != nullptr) {
    std::string centre;
    EXPECT_TRUE(pumpUntil(
        [&] {
          centre = pixelOf(server_->display(), window->id, 200, 100);
          return centre == kPageColour;
        },
        kDeadline))
        << centre;
    EXPECT_EQ(pixelOf(server_->display(), window->id, 200, 5), kPageColour);
  }
  EXPECT_EQ(xprop(server_->display(), window->id, "_MOTIF_WM_HINTS").find("_MOTIF_WM_HINTS("),
            std::string::npos)
      << "the window manager's decorations stay on";
  expectCleanOutput(host);
}

TEST_F(DesktopHostTest, UnderGnomeShellUsesAHeaderBar) {
  auto wm = testing_support::FakeWindowManager::announce(server_->display(), "GNOME Shell");
  ASSERT_TRUE(wm);
  ChildProcess& host = startHostOnly();
  const auto window = waitForViewable(host);
  ASSERT_TRUE(window) << host.output();
  // Client-side decorations: the window manager is told not to decorate
  // (_MOTIF_WM_HINTS flags 0x2, decorations 0x0) and GTK draws the header bar
  // at the top of the window, above the app's page.
  const std::string motif = xprop(server_->display(), window->id, "_MOTIF_WM_HINTS");
  EXPECT_NE(motif.find("= 0x2, 0x0, 0x0"), std::string::npos) << motif;
  EXPECT_EQ(window->name, "Orvane Connect") << "GTK titles the window after its header bar";
  g_autofree gchar* import = g_find_program_in_path("import");
  if (import != nullptr) {
    std::string centre;
    EXPECT_TRUE(pumpUntil(
        [&] {
          centre = pixelOf(server_->display(), window->id, 200, 300);
          return centre == kPageColour;
        },
        kDeadline))
        << centre;
    EXPECT_NE(pixelOf(server_->display(), window->id, 200, 5), kPageColour) << "a header bar";
  }
  expectCleanOutput(host);
}

TEST_F(DesktopHostTest, TheWindowStaysHiddenUntilTheAppsFirstFrame) {
  // A stand-in app library whose entry shows nothing until SIGUSR1.
  ChildProcess& host = start({"--flag", "two words"}, {{"LD_LIBRARY_PATH", HOLD_APPCORE_DIR}});
  ASSERT_TRUE(
      pumpUntil([&] { return host.output().find("settled") != std::string::npos || host.exited(); },
                kDeadline))
      << host.output();
  ASSERT_FALSE(host.exited()) << host.output();
  std::string out = host.output();
  EXPECT_NE(out.find("entry args=--flag|two words\n"), std::string::npos) << out;
  EXPECT_NE(out.find("entry plugins=5\n"), std::string::npos) << "all five before the entry";
  EXPECT_EQ(out.find("first frame"), std::string::npos);

  // The window exists (realized) but is not mapped: 300 ms after the entry ran.
  auto windows = appWindowsOf(server_->display(), host.pid());
  ASSERT_EQ(windows.size(), 1u) << out;
  EXPECT_FALSE(windows.front().viewable);
  const std::string state = runX11Tool(server_->display(), {"xwininfo", "-id", windows.front().id});
  EXPECT_NE(state.find("Map State: IsUnMapped"), std::string::npos) << state;

  // Content arrives: first frame, then the window is shown.
  host.sendSignal(SIGUSR1);
  const auto window = waitForViewable(host);
  ASSERT_TRUE(window) << host.output();
  out = host.output();
  const auto added = out.find("content added");
  const auto first = out.find("first frame");
  ASSERT_NE(added, std::string::npos) << out;
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_LT(added, first);
  EXPECT_EQ(out.find("first frame", first + 1), std::string::npos) << "emitted once";
  EXPECT_EQ(window->width, 400);
  EXPECT_EQ(window->height, 647);
  expectCleanOutput(host);
}

TEST_F(DesktopHostTest, ASecondStartBringsBackTheFirstsHiddenWindowAndEnds) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    if (std::getenv("CI") != nullptr) FAIL() << "no session bus: run the tests under scripts/test";
    GTEST_SKIP() << "one instance per session needs a session bus";
  }
  ChildProcess& first = startHeld();
  const auto window = waitForViewable(first);
  ASSERT_TRUE(window) << first.output();

  // The close button hides the window and takes it out of the task bar.
  ASSERT_TRUE(testing_support::FakeWindowManager::requestClose(server_->display(), window->id));
  ASSERT_TRUE(waitForWindow(first, [](const XWindow& w) { return !w.viewable; })) << first.output();
  ASSERT_FALSE(first.exited());

  ChildProcess& second = start({"--ignored"}, {{"LD_LIBRARY_PATH", HOLD_APPCORE_DIR}});
  ASSERT_TRUE(pumpUntil([&] { return second.exited(); }, kDeadline)) << "the second start runs on";
  EXPECT_FALSE(second.signaled());
  EXPECT_EQ(second.exitStatus(), 0) << second.output();
  // It never loaded the app nor made a window.
  EXPECT_EQ(second.output().find("entry args"), std::string::npos) << second.output();
  EXPECT_TRUE(windowIdsOf(server_->display(), second.pid()).empty());

  // The first one's same window is back, in the task bar again; still one.
  const auto back = waitForViewable(first);
  ASSERT_TRUE(back) << first.output();
  EXPECT_EQ(back->id, window->id);
  EXPECT_EQ(appWindowsOf(server_->display(), first.pid()).size(), 1u);
  const std::string state = xprop(server_->display(), back->id, "_NET_WM_STATE");
  EXPECT_EQ(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state;
  EXPECT_FALSE(first.exited());
  EXPECT_EQ(first.output().find("entry args", first.output().find("entry args") + 1),
            std::string::npos)
      << "the app's entry ran again";
  expectCleanOutput(first);
  expectCleanOutput(second);
}

TEST_F(DesktopHostTest, WithoutASharedSessionBusEveryStartRunsOnItsOwn) {
  ChildProcess& first = startWithoutBus("first");
  ASSERT_TRUE(waitForViewable(first)) << first.output();
  ChildProcess& second = startWithoutBus("second");
  const auto secondWindow = waitForViewable(second);
  ASSERT_TRUE(secondWindow) << second.output();
  EXPECT_FALSE(second.exited()) << second.output();
  const auto firstWindows = appWindowsOf(server_->display(), first.pid());
  ASSERT_EQ(firstWindows.size(), 1u);
  EXPECT_TRUE(firstWindows.front().viewable);
  EXPECT_NE(firstWindows.front().id, secondWindow->id);
  expectCleanOutput(first);
  expectCleanOutput(second);
}

TEST_F(DesktopHostTest, TerminationAndKillLeaveNoTrouble) {
  // Two instances: each on a session of its own.
  ChildProcess& first = startWithoutBus("first");
  ChildProcess& second = startWithoutBus("second");
  ASSERT_TRUE(waitForViewable(first)) << first.output();
  ASSERT_TRUE(waitForViewable(second)) << second.output();

  first.sendSignal(SIGTERM);
  ASSERT_TRUE(pumpUntil([&] { return first.exited(); }, kDeadline));
  // Either the default action or an orderly exit (the app may handle it).
  EXPECT_TRUE((first.signaled() && first.termSignal() == SIGTERM) || first.exitStatus() == 0)
      << first.output();
  EXPECT_TRUE(pumpUntil([&] { return windowIdsOf(server_->display(), first.pid()).empty(); }))
      << "the first's windows are gone";
  // The other instance is untouched.
  auto others = appWindowsOf(server_->display(), second.pid());
  ASSERT_EQ(others.size(), 1u);
  EXPECT_TRUE(others.front().viewable);
  EXPECT_FALSE(second.exited());

  second.sendSignal(SIGKILL);
  ASSERT_TRUE(pumpUntil([&] { return second.exited(); }, kDeadline));
  EXPECT_TRUE(second.signaled());
  EXPECT_TRUE(pumpUntil([&] { return windowIdsOf(server_->display(), second.pid()).empty(); }));
  // The display is fine and takes a new start (on the shared bus, if any:
  // the killed instance left no name behind).
  ChildProcess& third = start();
  ASSERT_TRUE(waitForViewable(third)) << third.output();
  expectCleanOutput(first);
  expectCleanOutput(third);
}

}  // namespace
