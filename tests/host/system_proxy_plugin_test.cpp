#include <gtest/gtest.h>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/plugins/system_proxy_plugin.h"
#include "tests/host/kde_standins.h"
#include "tests/support/loop.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kSchema = "org.gnome.system.proxy";

// A file that cannot be opened reads as an empty string, so a log that was never written shows up
// as a failed comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is closed at the end of its statement, so the script is complete on disk
// before it is made executable and run.
void writeExecutable(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  g_chmod(path.c_str(), 0755);
}

// An environment variable set for one test and restored afterwards.
class ScopedEnv {
 public:
  // Keeps the name pointer without copying the text, so the name must outlive the object; the
  // tests pass string literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before the variable is set, because setting it may invalidate the
    // pointer g_getenv returned.
    if (const char* old = g_getenv(name)) old_ = old;
    g_setenv(name, value.c_str(), TRUE);
  }
  ~ScopedEnv() {
    // An unset variable and one set to empty text are restored differently, hence the optional.
    if (old_) {
      g_setenv(name_, old_->c_str(), TRUE);
    } else {
      g_unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// GSettings in a key file of the test's own (what GSETTINGS_BACKEND=keyfile
// gives a process, without depending on when GLib first read the environment).
class SystemProxyPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    schema_ = source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
    if (schema_ == nullptr) {
      if (g_strcmp0(g_getenv("CI"), "true") == 0) FAIL() << kSchema << " is not installed";
      GTEST_SKIP() << kSchema << " is not installed";
    }
    dir_ = g_dir_make_tmp("orvane-proxy-XXXXXX", nullptr);
    keyfile_ = dir_ + "/keyfile";
    saved_ = dir_ + "/support/system_proxy_saved.ini";
    backend_ = g_keyfile_settings_backend_new(keyfile_.c_str(), "/", nullptr);
    settings_ = g_settings_new_full(schema_, backend_, nullptr);
  }
  void TearDown() override {
    if (settings_) g_object_unref(settings_);
    if (backend_) g_object_unref(backend_);
    if (schema_) g_settings_schema_unref(schema_);
    if (!dir_.empty()) {
      g_autofree gchar* quoted = g_shell_quote(dir_.c_str());
      std::string command = "rm -rf " + std::string(quoted);
      g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  std::string mode() {
    g_autofree gchar* value = g_settings_get_string(settings_, "mode");
    return value;
  }
  // The plug-in's answer to one call, once the main loop has brought it.
  static bool answer(const std::function<void(embedding::SystemProxy::Done)>& call) {
    std::optional<bool> ok;
    call([&ok](bool written) { ok = written; });
    EXPECT_TRUE(testing_support::pumpUntil([&] { return ok.has_value(); })) << "no answer";
    return ok.value_or(false);
  }
  static bool set(host::SystemProxyPlugin& plugin, int port) {
    return answer([&](auto done) { plugin.setProxy("127.0.0.1", port, std::move(done)); });
  }
  static bool clear(host::SystemProxyPlugin& plugin) {
    return answer([&](auto done) { plugin.clearProxy(std::move(done)); });
  }
  std::pair<std::string, int> hostPort(const char* child) {
    g_autoptr(GSettings) sub = g_settings_get_child(settings_, child);
    g_autofree gchar* host = g_settings_get_string(sub, "host");
    return {host, g_settings_get_int(sub, "port")};
  }

  GSettingsSchema* schema_ = nullptr;
  std::string dir_;
  std::string keyfile_;
  std::string saved_;
  GSettingsBackend* backend_ = nullptr;
  GSettings* settings_ = nullptr;
};

TEST_F(SystemProxyPluginTest, GnomeSetWritesManualModeAndTheThreeProxies) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
  host::SystemProxyPlugin plugin(saved_, backend_);
  ASSERT_TRUE(set(plugin, 12450));
  EXPECT_EQ(mode(), "manual");
  EXPECT_EQ(hostPort("http"), (std::pair<std::string, int>{"127.0.0.1", 12450}));
  EXPECT_EQ(hostPort("https"), (std::pair<std::string, int>{"127.0.0.1", 12450}));
  EXPECT_EQ(hostPort("socks"), (std::pair<std::string, int>{"127.0.0.1", 12450}));
  // Written through to the file by the time the answer came.
  const std::string file = readFile(keyfile_);
  EXPECT_NE(file.find("mode='manual'"), std::string::npos) << file;
  EXPECT_NE(file.find("port=12450"), std::string::npos) << file;
}

TEST_F(SystemProxyPluginTest, GnomeClearTurnsTheProxyOff) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  host::SystemProxyPlugin plugin(saved_, backend_);
  ASSERT_TRUE(set(plugin, 12451));
  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(mode(), "none");
  EXPECT_NE(readFile(keyfile_).find("mode='none'"), std::string::npos);
}

// The user's own settings, as a table of GSettings writes ("" child: the root).
struct UserProxy {
  const char* name;
  std::vector<std::tuple<const char*, const char*, const char*>> values;  // child, key, GVariant text
};

void PrintTo(const UserProxy& c, std::ostream* out) {
  *out << c.name;
}

class UserProxyTest : public SystemProxyPluginTest,
                      public ::testing::WithParamInterface<UserProxy> {
 protected:
  void apply(const std::vector<std::tuple<const char*, const char*, const char*>>& values) {
    for (const auto& [child, key, text] : values) {
      g_autoptr(GSettings) sub = *child == '\0' ? G_SETTINGS(g_object_ref(settings_))
                                                : g_settings_get_child(settings_, child);
      g_autoptr(GVariant) value = g_variant_parse(nullptr, text, nullptr, nullptr, nullptr);
      ASSERT_NE(value, nullptr) << text;
      ASSERT_TRUE(g_settings_set_value(sub, key, value)) << key;
    }
  }
  std::map<std::string, std::string> desktopNow() { return host::readGnomeProxy(backend_).value(); }
};

const UserProxy kUserProxies[] = {
    {"Manual",
     {{"http", "host", "'127.0.0.9'"},
      {"http", "port", "3128"},
      {"https", "host", "'127.0.0.9'"},
      {"https", "port", "3129"},
      {"ftp", "host", "'127.0.0.9'"},
      {"ftp", "port", "2121"},
      {"socks", "host", "'127.0.0.10'"},
      {"socks", "port", "1080"},
      {"", "ignore-hosts", "['localhost', '127.0.0.0/8', '::1', 'corp.example']"},
      {"", "use-same-proxy", "false"},
      {"", "mode", "'manual'"}}},
    {"AutomaticConfiguration",
     {{"", "autoconfig-url", "'http://127.0.0.9/proxy.pac'"}, {"", "mode", "'auto'"}}},
    {"NoneWithAddressesLeftOver",
     {{"http", "host", "'127.0.0.9'"}, {"http", "port", "3128"}, {"", "mode", "'none'"}}},
};

TEST_P(UserProxyTest, ClearingGivesBackExactlyTheUsersSettings) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
  apply(GetParam().values);
  const auto before = desktopNow();
  host::SystemProxyPlugin plugin(saved_, backend_);

  ASSERT_TRUE(set(plugin, 12450));
  EXPECT_EQ(mode(), "manual");
  EXPECT_EQ(hostPort("socks"), (std::pair<std::string, int>{"127.0.0.1", 12450}));
  GStatBuf info;
  ASSERT_EQ(g_stat(saved_.c_str(), &info), 0) << "kept before the desktop was pointed at the app";
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A second switch-on (a new port) must not take the app's settings as the user's.
  ASSERT_TRUE(set(plugin, 12452));

  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(desktopNow(), before);
  EXPECT_FALSE(g_file_test(saved_.c_str(), G_FILE_TEST_EXISTS)) << "forgotten once given back";
}

INSTANTIATE_TEST_SUITE_P(Gnome, UserProxyTest, ::testing::ValuesIn(kUserProxies),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that crashed left the desktop at its inbound and the user's settings kept.
TEST_F(UserProxyTest, SettingsLeftByACrashAreNeverTakenAsTheUsers) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
  apply(kUserProxies[0].values);
  const auto users = desktopNow();
  {
    host::SystemProxyPlugin crashed(saved_, backend_);
    ASSERT_TRUE(set(crashed, 12450));
  }
  host::SystemProxyPlugin plugin(saved_, backend_);
  ASSERT_TRUE(set(plugin, 12460));
  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(desktopNow(), users);
}

// Nothing kept (say the file was removed): clearing turns off only the app's
// own settings and leaves a user's proxy alone.
TEST_F(UserProxyTest, WithoutAKeptRecordOnlyTheAppsProxyIsTurnedOff) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
  host::SystemProxyPlugin plugin(saved_, backend_);
  ASSERT_TRUE(set(plugin, 12450));
  g_remove(saved_.c_str());
  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(mode(), "none");

  apply(kUserProxies[0].values);
  const auto users = desktopNow();
  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(desktopNow(), users);
}

// KDE: kwriteconfig on kioslaverc, each value one argument (no shell).
class KdeProxyTest : public SystemProxyPluginTest {
 protected:
  void SetUp() override {
    SystemProxyPluginTest::SetUp();
    if (IsSkipped()) return;
    bin_ = dir_ + "/bin";
    g_mkdir(bin_.c_str(), 0700);
    log_ = dir_ + "/kwriteconfig.log";
  }
  // A kwriteconfig that logs its name and arguments, after `delay` (a
  // shell command).
  void installFake(const std::string& name, const std::string& delay = "") {
    writeExecutable(bin_ + "/" + name,
                    "#!/bin/sh\n" + delay + "\nprintf '%s\\n' \"" + name + "\" >> '" + log_ +
                        "'\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" + log_ + "'; done\n");
  }
  static std::string call(const std::string& tool, const std::string& key,
                          const std::string& value) {
    return tool + "\n[--file]\n[kioslaverc]\n[--group]\n[Proxy Settings]\n[--key]\n[" + key +
           "]\n[" + value + "]\n";
  }
  static std::string setCalls(const std::string& tool, int port) {
    const std::string address = "127.0.0.1 " + std::to_string(port);
    return call(tool, "httpProxy", "http://" + address) +
           call(tool, "httpsProxy", "http://" + address) +
           call(tool, "socksProxy", "socks://" + address) + call(tool, "ProxyType", "1");
  }
  std::string bin_;
  std::string log_;
};

TEST_F(KdeProxyTest, SetAndClearGoThroughKwriteconfig6) {
  installFake("kwriteconfig6");
  installFake("kwriteconfig5");
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  host::SystemProxyPlugin plugin(saved_, backend_);

  ASSERT_TRUE(set(plugin, 12450));
  EXPECT_EQ(readFile(log_), setCalls("kwriteconfig6", 12450));
  EXPECT_EQ(mode(), "manual") << "GTK programs on KDE read the GNOME settings";

  g_remove(log_.c_str());
  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(readFile(log_), call("kwriteconfig6", "ProxyType", "0"));
  EXPECT_EQ(mode(), "none");
}

TEST_F(KdeProxyTest, FallsBackToKwriteconfig5) {
  installFake("kwriteconfig5");
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  host::SystemProxyPlugin plugin(saved_, backend_);
  ASSERT_TRUE(set(plugin, 12450));
  EXPECT_EQ(readFile(log_), setCalls("kwriteconfig5", 12450));
}

TEST_F(KdeProxyTest, FailsWithoutKwriteconfigOrWhenItFails) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  ScopedEnv path("PATH", bin_);
  host::SystemProxyPlugin plugin(saved_, backend_);
  EXPECT_FALSE(set(plugin, 12450)) << "no kwriteconfig";

  writeExecutable(bin_ + "/kwriteconfig6", "#!/bin/sh\nexit 3\n");
  EXPECT_FALSE(set(plugin, 12450)) << "kwriteconfig failed";
}

// Stand-ins that keep kioslaverc's [Proxy Settings] as one file per key.
class KdeStoreTest : public KdeProxyTest {
 protected:
  void SetUp() override {
    KdeProxyTest::SetUp();
    if (IsSkipped()) return;
    store_ = dir_ + "/kioslaverc";
    testing_support::installKdeStandins(bin_, store_, log_);
  }
  void put(const std::string& key, const std::string& value) { std::ofstream(store_ + "/" + key) << value; }
  std::map<std::string, std::string> store() { return testing_support::kdeStore(store_); }
  std::string store_;
};

TEST_F(KdeStoreTest, ClearingGivesBackTheUsersKioslavercEntries) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  put("ProxyType", "1");
  put("httpProxy", "http://127.0.0.9 3128");
  put("httpsProxy", "http://127.0.0.9 3128");
  put("NoProxyFor", "localhost,127.0.0.0/8,::1,corp.example");
  const auto users = store();
  host::SystemProxyPlugin plugin(saved_, backend_);

  ASSERT_TRUE(set(plugin, 12450));
  EXPECT_EQ(store().at("socksProxy"), "socks://127.0.0.1 12450");
  EXPECT_EQ(store().at("ProxyType"), "1");
  ASSERT_TRUE(set(plugin, 12451)) << "switched on again on a new port";

  g_remove(log_.c_str());
  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(store(), users);
  const std::string calls = readFile(log_);
  EXPECT_NE(calls.find("socksProxy=--delete"), std::string::npos) << calls;
  EXPECT_EQ(calls.substr(calls.rfind("\n", calls.size() - 2) + 1), "ProxyType=1\n") << "the type last";
}

TEST_F(KdeStoreTest, CrashLeftoversAreTurnedOffAndAUsersProxyKept) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  host::SystemProxyPlugin plugin(saved_, backend_);
  // What a crashed run leaves, without a record of its own.
  put("ProxyType", "1");
  put("httpProxy", "http://127.0.0.1 12450");
  put("httpsProxy", "http://127.0.0.1 12450");
  put("socksProxy", "socks://127.0.0.1 12450");
  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(store().at("ProxyType"), "0");

  put("ProxyType", "1");
  put("httpProxy", "http://127.0.0.9 3128");
  const auto users = store();
  ASSERT_TRUE(clear(plugin));
  EXPECT_EQ(store(), users);
}

// Measures how long the main loop goes without running a 10 ms timer.
class LoopHeartbeat {
 public:
  LoopHeartbeat() : last_(g_get_monotonic_time()), source_(g_timeout_add(10, &beat, this)) {}
  ~LoopHeartbeat() { g_source_remove(source_); }
  int beats() const { return beats_; }
  std::chrono::microseconds longestGap() const { return std::chrono::microseconds(longestGap_); }

 private:
  static gboolean beat(gpointer data) {
    auto* self = static_cast<LoopHeartbeat*>(data);
    const gint64 now = g_get_monotonic_time();
    self->longestGap_ = std::max(self->longestGap_, now - self->last_);
    self->last_ = now;
    ++self->beats_;
    return G_SOURCE_CONTINUE;
  }
  gint64 last_;
  gint64 longestGap_ = 0;
  int beats_ = 0;
  guint source_;
};

// Regression: the switch used to wait for each kwriteconfig run (and for the
// D-Bus flush and the GSettings sync) on the main loop, freezing the window.
TEST_F(KdeProxyTest, TheProxySwitchDoesNotBlockTheMainLoop) {
  installFake("kwriteconfig6", "sleep 1");
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  host::SystemProxyPlugin plugin(saved_, backend_);
  LoopHeartbeat heartbeat;

  std::optional<bool> ok;
  const gint64 calledAt = g_get_monotonic_time();
  plugin.setProxy("127.0.0.1", 12450, [&ok](bool written) { ok = written; });
  const std::chrono::microseconds callTook(g_get_monotonic_time() - calledAt);
  EXPECT_LT(callTook, 500ms) << "setProxy returns before the writes end";
  EXPECT_FALSE(ok.has_value()) << "four runs of a second each cannot be over yet";

  ASSERT_TRUE(testing_support::pumpUntil([&] { return ok.has_value(); }, 30s));
  EXPECT_TRUE(*ok);
  EXPECT_EQ(readFile(log_), setCalls("kwriteconfig6", 12450));
  // Four seconds of writing: a loop that ran all along fired the 10 ms timer
  // hundreds of times and never paused for anything near a run's second.
  EXPECT_GE(heartbeat.beats(), 100);
  EXPECT_LT(heartbeat.longestGap(), 500ms);
}

}  // namespace
