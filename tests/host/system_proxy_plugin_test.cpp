/*
 * Runs the proxy plug-in against a key-file GSettings backend in a temporary folder and, for KDE,
 * against fake kwriteconfig scripts found through PATH. The plug-in and the fixture share one
 * backend, so the fixture reads back through its own GSettings what the plug-in wrote, and some
 * tests also look at the file itself. XDG_CURRENT_DESKTOP selects the desktop under test and is
 * set before the plug-in is built. The KDE fixture extends the GNOME one, because on KDE the GNOME
 * settings are checked as well.
 */
#include <gtest/gtest.h>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <glib/gstdio.h>

#include <fstream>
#include <sstream>

#include "host/plugins/system_proxy_plugin.h"

namespace {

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
    // Creating a GSettings for a schema that is not installed aborts the process, so the schema is
    // looked up first and the test skipped.
    if (schema_ == nullptr) GTEST_SKIP() << kSchema << " is not installed";
    dir_ = g_dir_make_tmp("orvane-proxy-XXXXXX", nullptr);
    keyfile_ = dir_ + "/keyfile";
    // With root path "/" and no root group, each settings path becomes a group of the key file.
    backend_ = g_keyfile_settings_backend_new(keyfile_.c_str(), "/", nullptr);
    settings_ = g_settings_new_full(schema_, backend_, nullptr);
  }
  // Also runs after a skipped SetUp, when the pointers are still null and no folder was made, so
  // each release is guarded.
  void TearDown() override {
    if (settings_) g_object_unref(settings_);
    if (backend_) g_object_unref(backend_);
    if (schema_) g_settings_schema_unref(schema_);
    if (!dir_.empty()) {
      // Quoted because the command line is split by shell rules; the folder must reach rm as one
      // argument.
      g_autofree gchar* quoted = g_shell_quote(dir_.c_str());
      std::string command = "rm -rf " + std::string(quoted);
      g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  std::string mode() {
    g_autofree gchar* value = g_settings_get_string(settings_, "mode");
    return value;
  }
  // Reads one child schema, "http", "https" or "socks"; the host is copied into the pair before
  // the automatic frees run.
  std::pair<std::string, int> hostPort(const char* child) {
    g_autoptr(GSettings) sub = g_settings_get_child(settings_, child);
    g_autofree gchar* host = g_settings_get_string(sub, "host");
    return {host, g_settings_get_int(sub, "port")};
  }

  GSettingsSchema* schema_ = nullptr;
  std::string dir_;
  std::string keyfile_;
  GSettingsBackend* backend_ = nullptr;
  GSettings* settings_ = nullptr;
};

TEST_F(SystemProxyPluginTest, GnomeSetWritesManualModeAndTheThreeProxies) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
  host::SystemProxyPlugin plugin(backend_);
  ASSERT_TRUE(plugin.setProxy("127.0.0.1", 12450));
  EXPECT_EQ(mode(), "manual");
  EXPECT_EQ(hostPort("http"), (std::pair<std::string, int>{"127.0.0.1", 12450}));
  EXPECT_EQ(hostPort("https"), (std::pair<std::string, int>{"127.0.0.1", 12450}));
  EXPECT_EQ(hostPort("socks"), (std::pair<std::string, int>{"127.0.0.1", 12450}));
  // Written through to the file before the call returned.
  const std::string file = readFile(keyfile_);
  // The key file holds values in GVariant text form: strings in quotes, integers bare.
  EXPECT_NE(file.find("mode='manual'"), std::string::npos) << file;
  EXPECT_NE(file.find("port=12450"), std::string::npos) << file;
}

TEST_F(SystemProxyPluginTest, GnomeClearTurnsTheProxyOff) {
  // The variable is a colon-separated list, so GNOME has to be recognized as one entry among
  // others.
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  host::SystemProxyPlugin plugin(backend_);
  // Sets a proxy first, so that clearing has a manual mode to undo.
  ASSERT_TRUE(plugin.setProxy("127.0.0.1", 12451));
  ASSERT_TRUE(plugin.clearProxy());
  EXPECT_EQ(mode(), "none");
  EXPECT_NE(readFile(keyfile_).find("mode='none'"), std::string::npos);
}

// KDE: kwriteconfig on kioslaverc, each value one argument (no shell).
class KdeProxyTest : public SystemProxyPluginTest {
 protected:
  void SetUp() override {
    SystemProxyPluginTest::SetUp();
    // GTEST_SKIP returns only from the base SetUp. Without this check dir_ would be empty and bin_
    // would become "/bin".
    if (IsSkipped()) return;
    bin_ = dir_ + "/bin";
    g_mkdir(bin_.c_str(), 0700);
    log_ = dir_ + "/kwriteconfig.log";
  }
  void installFake(const std::string& name) {
    writeExecutable(bin_ + "/" + name, "#!/bin/sh\nprintf '%s\\n' \"" + name + "\" >> '" + log_ +
                                           "'\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" +
                                           log_ + "'; done\n");
  }
  // The log text expected from one run of a fake; several runs are compared by joining these in
  // order.
  static std::string call(const std::string& tool, const std::string& key,
                          const std::string& value) {
    return tool + "\n[--file]\n[kioslaverc]\n[--group]\n[Proxy Settings]\n[--key]\n[" + key +
           "]\n[" + value + "]\n";
  }
  std::string bin_;
  std::string log_;
};

TEST_F(KdeProxyTest, SetAndClearGoThroughKwriteconfig6) {
  installFake("kwriteconfig6");
  // Both versions are present, so the log also shows that version 6 is preferred.
  installFake("kwriteconfig5");
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  host::SystemProxyPlugin plugin(backend_);

  ASSERT_TRUE(plugin.setProxy("127.0.0.1", 12450));
  // The comparison covers the order too: three addresses first, then ProxyType 1, which switches
  // them on.
  EXPECT_EQ(readFile(log_), call("kwriteconfig6", "httpProxy", "http://127.0.0.1 12450") +
                                call("kwriteconfig6", "httpsProxy", "http://127.0.0.1 12450") +
                                call("kwriteconfig6", "socksProxy", "socks://127.0.0.1 12450") +
                                call("kwriteconfig6", "ProxyType", "1"));
  EXPECT_EQ(mode(), "manual") << "GTK programs on KDE read the GNOME settings";

  // The fakes append, so the log of the set call is removed before the clear call is checked
  // alone.
  g_remove(log_.c_str());
  ASSERT_TRUE(plugin.clearProxy());
  EXPECT_EQ(readFile(log_), call("kwriteconfig6", "ProxyType", "0"));
  EXPECT_EQ(mode(), "none");
}

TEST_F(KdeProxyTest, FallsBackToKwriteconfig5) {
  installFake("kwriteconfig5");
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  host::SystemProxyPlugin plugin(backend_);
  ASSERT_TRUE(plugin.clearProxy());
  EXPECT_EQ(readFile(log_), call("kwriteconfig5", "ProxyType", "0"));
}

TEST_F(KdeProxyTest, FailsWithoutKwriteconfigOrWhenItFails) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
  // PATH holds only the still empty bin_, so a kwriteconfig installed on the machine cannot be
  // found.
  ScopedEnv path("PATH", bin_);
  host::SystemProxyPlugin plugin(backend_);
  EXPECT_FALSE(plugin.setProxy("127.0.0.1", 12450)) << "no kwriteconfig";

  // Runs despite the narrow PATH because its interpreter is named by absolute path; the exit
  // status 3 must turn into false.
  writeExecutable(bin_ + "/kwriteconfig6", "#!/bin/sh\nexit 3\n");
  EXPECT_FALSE(plugin.setProxy("127.0.0.1", 12450)) << "kwriteconfig failed";
}

}  // namespace
