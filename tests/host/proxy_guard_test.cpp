// The proxy guard from the bundle, against the desktop settings of the test's
// own (GSettings in a key file). The "app" is a forked process holding the
// app's side of the guard; killing it with SIGKILL is the app's death as the
// guard sees it: its socket ends with no word.
#include <gtest/gtest.h>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <glib/gstdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <optional>

#include "app/services/singbox/proxy_guard.h"
#include "host/plugins/saved_proxy_settings.h"
#include "host/plugins/system_proxy_plugin.h"
#include "tests/host/kde_standins.h"
#include "tests/support/loop.h"
#include "tests/support/process_state.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kGuard = std::string(DEFAULT_BUNDLE_DIR) + "/proxy_guard";


class ProxyGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE) : nullptr;
    if (schema == nullptr) {
      if (g_strcmp0(g_getenv("CI"), "true") == 0) FAIL() << "org.gnome.system.proxy is not installed";
      GTEST_SKIP() << "org.gnome.system.proxy is not installed";
    }
    g_settings_schema_unref(schema);
    ASSERT_TRUE(g_file_test(kGuard.c_str(), G_FILE_TEST_IS_EXECUTABLE)) << kGuard;
    dir_ = g_dir_make_tmp("orvane-guard-XXXXXX", nullptr);
    g_mkdir_with_parents((dir_ + "/config/glib-2.0/settings").c_str(), 0700);
    keyfile_ = dir_ + "/config/glib-2.0/settings/keyfile";
    saved_ = dir_ + "/support/" + embedding::kSavedProxyFileName;
    // What the guard inherits: the same key file as the test's backend.
    setEnv("GSETTINGS_BACKEND", "keyfile");
    setEnv("XDG_CONFIG_HOME", dir_ + "/config");
    setEnv("XDG_CURRENT_DESKTOP", "GNOME");
  }
  void TearDown() override {
    if (core_ > 0) {
      kill(core_, SIGKILL);
      waitpid(core_, nullptr, 0);
    }
    for (const auto& [name, value] : oldEnv_) {
      if (value) {
        g_setenv(name.c_str(), value->c_str(), TRUE);
      } else {
        g_unsetenv(name.c_str());
      }
    }
    if (!dir_.empty()) {
      g_autofree gchar* quoted = g_shell_quote(dir_.c_str());
      g_spawn_command_line_sync(("rm -rf " + std::string(quoted)).c_str(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  void setEnv(const std::string& name, const std::string& value) {
    if (!oldEnv_.count(name)) {
      const char* old = g_getenv(name.c_str());
      oldEnv_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    g_setenv(name.c_str(), value.c_str(), TRUE);
  }
  // The desktop's settings as the key file holds them now (a fresh backend:
  // another process writes it).
  std::map<std::string, std::string> desktop() {
    g_autoptr(GSettingsBackend) backend = g_keyfile_settings_backend_new(keyfile_.c_str(), "/", nullptr);
    return host::readGnomeProxy(backend).value();
  }
  // The user's own proxy, then the app's on top of it (the user's kept).
  void userProxyThenTheApps() {
    std::ofstream(keyfile_) << "[system/proxy]\nmode='manual'\n"
                               "ignore-hosts=['localhost', '127.0.0.0/8', '::1', 'corp.example']\n\n"
                               "[system/proxy/http]\nhost='127.0.0.9'\nport=3128\n\n"
                               "[system/proxy/https]\nhost='127.0.0.9'\nport=3128\n";
    users_ = desktop();
    g_autoptr(GSettingsBackend) backend = g_keyfile_settings_backend_new(keyfile_.c_str(), "/", nullptr);
    host::SystemProxyPlugin plugin(saved_, backend);
    std::optional<bool> ok;
    plugin.setProxy("127.0.0.1", 12450, [&ok](bool written) { ok = written; });
    ASSERT_TRUE(testing_support::pumpUntil([&] { return ok.has_value(); }));
    ASSERT_TRUE(*ok);
    ASSERT_NE(desktop(), users_);
  }
  // A stand-in core: a program the guard can recognise by its executable.
  void startCore() {
    core_ = fork();
    ASSERT_GE(core_, 0);
    if (core_ == 0) {
      execl("/bin/sleep", "sleep", "120", nullptr);
      _exit(127);
    }
  }
  // The app: holds the guard until it is killed.
  pid_t startApp(int guardPidPipe) {
    const pid_t app = fork();
    if (app != 0) return app;
    app::ProxyGuard guard(kGuard, saved_);
    const bool watching = guard.watch(core_, "/bin/sleep");
    const int answer = watching ? 1 : 0;
    if (write(guardPidPipe, &answer, sizeof answer) != sizeof answer) _exit(1);
    pause();
    _exit(0);
  }

  std::string dir_;
  std::string keyfile_;
  std::string saved_;
  std::map<std::string, std::string> users_;
  pid_t core_ = 0;
  std::map<std::string, std::optional<std::string>> oldEnv_;
};

// kill -9 of the app: within two seconds the user's settings are back and
// the core the app left is gone. Ten rounds; the median is printed.
TEST_F(ProxyGuardTest, TheAppKilledGivesTheUserTheirSettingsBackAndEndsTheCore) {
  std::vector<double> millis;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    userProxyThenTheApps();
    startCore();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t app = startApp(ends[1]);
    int watching = 0;
    ASSERT_EQ(read(ends[0], &watching, sizeof watching), static_cast<ssize_t>(sizeof watching));
    close(ends[0]);
    close(ends[1]);
    ASSERT_EQ(watching, 1);

    const auto killed = Clock::now();
    kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
    // Real time on purpose: another process does the work; 2 s is the bound.
    const bool restored = testing_support::pumpUntil([&] { return desktop() == users_; }, 2s);
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - killed).count());
    EXPECT_TRUE(restored) << "not restored 2 s after the app's death";
    EXPECT_TRUE(testing_support::pumpUntil([&] { return testing_support::processGone(core_); }, 2s)) << "the core outlived the app";
    waitpid(core_, nullptr, 0);
    core_ = 0;
    EXPECT_TRUE(testing_support::pumpUntil([&] { return !g_file_test(saved_.c_str(), G_FILE_TEST_EXISTS); }, 2s))
        << "the kept settings are forgotten once given back";
    if (HasFailure()) break;
  }
  std::sort(millis.begin(), millis.end());
  std::printf("kill -9 of the app to the user's proxy settings restored: median %.1f ms (min %.1f, max %.1f)\n",
              millis[millis.size() / 2], millis.front(), millis.back());
}

// A clean exit stands the guard down: it touches neither the desktop nor the core.
TEST_F(ProxyGuardTest, ACleanExitStandsTheGuardDown) {
  userProxyThenTheApps();
  const auto apps = desktop();
  startCore();
  {
    app::ProxyGuard guard(kGuard, saved_);
    ASSERT_TRUE(guard.watch(core_, "/bin/sleep"));
    guard.standDown();
    EXPECT_FALSE(guard.watching());
  }
  testing_support::pumpFor(500ms);
  EXPECT_EQ(desktop(), apps);
  EXPECT_FALSE(testing_support::processGone(core_));
  EXPECT_TRUE(g_file_test(saved_.c_str(), G_FILE_TEST_EXISTS)) << "the app restores it itself";
}

// The pid named may belong to another program by the time the app dies.
TEST_F(ProxyGuardTest, APidThatRunsAnotherProgramIsLeftAlone) {
  userProxyThenTheApps();
  startCore();
  {
    app::ProxyGuard guard(kGuard, saved_);
    ASSERT_TRUE(guard.watch(core_, "/bin/true"));
  }  // the socket ends with no word, as at the app's death
  ASSERT_TRUE(testing_support::pumpUntil([&] { return desktop() == users_; }, 2s));
  EXPECT_FALSE(testing_support::processGone(core_));
}

// KDE: the guard gives kioslaverc back through the same tools the app uses.
TEST_F(ProxyGuardTest, OnKdeTheAppsDeathGivesBackTheUsersKioslaverc) {
  const std::string bin = dir_ + "/bin";
  const std::string store = dir_ + "/kioslaverc";
  g_mkdir_with_parents(bin.c_str(), 0700);
  testing_support::installKdeStandins(bin, store, dir_ + "/kde.log");
  setEnv("PATH", bin + ":/usr/bin:/bin");
  setEnv("XDG_CURRENT_DESKTOP", "KDE");
  std::ofstream(store + "/ProxyType") << "1";
  std::ofstream(store + "/httpProxy") << "http://127.0.0.9 3128";
  std::ofstream(store + "/NoProxyFor") << "localhost,127.0.0.0/8,::1,corp.example";
  const auto users = testing_support::kdeStore(store);
  userProxyThenTheApps();
  ASSERT_EQ(testing_support::kdeStore(store).at("ProxyType"), "1");
  ASSERT_NE(testing_support::kdeStore(store), users);
  startCore();
  {
    app::ProxyGuard guard(kGuard, saved_);
    ASSERT_TRUE(guard.watch(core_, "/bin/sleep"));
  }  // the socket ends with no word, as at the app's death
  EXPECT_TRUE(testing_support::pumpUntil([&] { return testing_support::kdeStore(store) == users; }, 2s));
  EXPECT_TRUE(testing_support::pumpUntil([&] { return testing_support::processGone(core_); }, 2s));
}

}  // namespace
