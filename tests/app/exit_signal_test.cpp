// The built desktop_host asked to end, by a signal or by its quit action (what
// Ctrl+Q and the tray's quit item activate, here over the session bus): the
// desktop proxy the app may have switched on is cleared before the process
// exits with status 0.
// GSettings run on a key file in a private configuration folder, so the
// machine's real proxy settings are never touched.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/host/child_process.h"
#include "tests/support/loop.h"
#include "tests/support/x_server.h"

namespace {

using testing_support::ChildProcess;
using testing_support::pumpUntil;
using namespace std::chrono_literals;

constexpr auto kDeadline = 60s;  // AddressSanitizer on two shared cores

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct SignalCase {
  const char* name;
  int signal;  // 0: the application's quit action instead
};

// Activates the running application's "quit" action over the session bus.
bool activateQuitAction() {
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "app.pemtra.app.qiv", "/app/pemtra/app/qiv", "org.gtk.Actions", "Activate",
      g_variant_new("(s@av@a{sv})", "quit", g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                    g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
      nullptr, G_DBUS_CALL_FLAGS_NONE, 10000,
      nullptr, &error);
  if (error != nullptr) ADD_FAILURE() << error->message;
  return reply != nullptr;
}

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class ExitSignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    const char* bundle = std::getenv("APP_BUNDLE_DIR");
    host_ = std::string(bundle != nullptr ? bundle : DEFAULT_BUNDLE_DIR) + "/desktop_host";
    ASSERT_TRUE(g_file_test(host_.c_str(), G_FILE_TEST_IS_EXECUTABLE)) << host_;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE) : nullptr;
    if (schema == nullptr) GTEST_SKIP() << "org.gnome.system.proxy is not installed";
    g_settings_schema_unref(schema);
    if (GetParam().signal == 0 && std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      if (std::getenv("CI") != nullptr) FAIL() << "no session bus: run the tests under scripts/test";
      GTEST_SKIP() << "the quit action is reached over the session bus";
    }
    server_ = testing_support::XServer::start();
    if (!server_) GTEST_SKIP() << "Xvfb cannot be started";
    gchar* dir = g_dir_make_tmp("orvane-exit-XXXXXX", nullptr);
    home_ = dir;
    g_free(dir);
    keyfile_ = home_ + "/config/glib-2.0/settings/keyfile";
    g_mkdir_with_parents((home_ + "/config/glib-2.0/settings").c_str(), 0700);
  }
  void TearDown() override {
    host_process_.reset();
    server_.reset();
    if (!home_.empty()) {
      g_autofree gchar* quoted = g_shell_quote(home_.c_str());
      const std::string command = "rm -rf " + std::string(quoted);
      g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
  }

  // What a proxy switched on by the app leaves in the desktop settings.
  void switchProxyOn() {
    std::ofstream(keyfile_) << "[system/proxy]\nmode='manual'\n\n"
                               "[system/proxy/http]\nhost='127.0.0.1'\nport=12450\n\n"
                               "[system/proxy/https]\nhost='127.0.0.1'\nport=12450\n\n"
                               "[system/proxy/socks]\nhost='127.0.0.1'\nport=12450\n";
  }
  std::string proxyMode() {
    const std::string text = readFile(keyfile_);
    for (const char* mode : {"none", "manual", "auto"}) {
      if (text.find(std::string("mode='") + mode + "'") != std::string::npos) return mode;
    }
    return "";
  }

  void startHost() {
    std::map<std::string, std::string> env = {
        {"DISPLAY", server_->display()},
        {"GDK_BACKEND", "x11"},
        {"NO_AT_BRIDGE", "1"},
        {"HOME", home_},
        {"XDG_CONFIG_HOME", home_ + "/config"},
        {"XDG_DATA_HOME", home_ + "/data"},
        {"XDG_CACHE_HOME", home_ + "/cache"},
        {"GSETTINGS_BACKEND", "keyfile"},
        {"XDG_CURRENT_DESKTOP", "GNOME"},
        {"ASAN_OPTIONS", "detect_leaks=0"},
    };
    host_process_ = ChildProcess::spawn({host_}, env, home_ + "/output.txt");
    ASSERT_NE(host_process_, nullptr);
  }

  std::string host_;
  std::string home_;
  std::string keyfile_;
  std::unique_ptr<testing_support::XServer> server_;
  std::unique_ptr<ChildProcess> host_process_;
};

TEST_P(ExitSignalTest, ClearsTheSystemProxyThenExitsWithStatusZero) {
  switchProxyOn();
  startHost();
  // The start-up clears a proxy left over from a crashed run.
  ASSERT_TRUE(
      pumpUntil([&] { return proxyMode() == "none" || host_process_->exited(); }, kDeadline))
      << host_process_->output();
  ASSERT_FALSE(host_process_->exited()) << host_process_->output();

  // The proxy is on again, as when the user switched it on.
  switchProxyOn();
  ASSERT_EQ(proxyMode(), "manual");
  if (GetParam().signal != 0) {
    host_process_->sendSignal(GetParam().signal);
  } else {
    ASSERT_TRUE(activateQuitAction());
  }
  ASSERT_TRUE(pumpUntil([&] { return host_process_->exited(); }, kDeadline))
      << "still running after the exit request";
  EXPECT_FALSE(host_process_->signaled()) << "killed by signal " << host_process_->termSignal();
  EXPECT_EQ(host_process_->exitStatus(), 0) << host_process_->output();
  EXPECT_EQ(proxyMode(), "none") << readFile(keyfile_);
}

INSTANTIATE_TEST_SUITE_P(ExitRequests, ExitSignalTest,
                         ::testing::Values(SignalCase{"sigterm", SIGTERM},
                                           SignalCase{"sigint", SIGINT},
                                           SignalCase{"quit_action", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
