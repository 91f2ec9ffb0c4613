#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <fstream>
#include <sstream>

#include "host/plugins/url_launcher_plugin.h"
#include "tests/support/loop.h"

namespace {

// GLib reads the XDG folders once per process, so this program gets private
// ones before anything runs: the URL handler below is installed there, and
// nothing of the user's is used or changed. Removed when the program ends.
struct PrivateXdgFolders {
  std::string root;
  PrivateXdgFolders() {
    gchar* dir = g_dir_make_tmp("orvane-host-test-XXXXXX", nullptr);
    root = dir;
    g_free(dir);
    for (const char* sub : {"data", "config", "cache"}) {
      g_mkdir_with_parents((root + "/" + sub).c_str(), 0700);
    }
    g_setenv("XDG_DATA_HOME", (root + "/data").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), TRUE);
  }
  ~PrivateXdgFolders() {
    g_autofree gchar* quoted = g_shell_quote(root.c_str());
    const std::string command = "rm -rf " + std::string(quoted);
    g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, nullptr, nullptr);
  }
};
const PrivateXdgFolders kXdg;
const std::string& kXdgRoot = kXdg.root;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UrlLauncherPlugin, OpensTheAddressWithTheDefaultHandler) {
  // A handler for the scheme "orvane-test" that writes what it was given.
  const std::string opened = kXdgRoot + "/opened.txt";
  const std::string handler = kXdgRoot + "/handler.sh";
  std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened << ".tmp' && mv '"
                         << opened << ".tmp' '" << opened << "'\n";
  g_chmod(handler.c_str(), 0755);
  g_mkdir_with_parents((kXdgRoot + "/data/applications").c_str(), 0700);
  std::ofstream(kXdgRoot + "/data/applications/orvane-test-handler.desktop")
      << "[Desktop Entry]\nType=Application\nName=Orvane test handler\nExec=" << handler
      << " %u\nMimeType=x-scheme-handler/orvane-test;\nNoDisplay=true\n";
  std::ofstream(kXdgRoot + "/config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/orvane-test=orvane-test-handler.desktop\n";

  host::UrlLauncherPlugin launcher;
  const std::string url = "orvane-test://pay?order=42&note=two%20words";
  ASSERT_TRUE(launcher.openUrl(url));
  ASSERT_TRUE(
      testing_support::pumpUntil([&] { return g_file_test(opened.c_str(), G_FILE_TEST_EXISTS); }));
  EXPECT_EQ(readFile(opened), url);
}

TEST(UrlLauncherPlugin, AnAddressNothingHandlesIsAFailure) {
  host::UrlLauncherPlugin launcher;
  EXPECT_FALSE(launcher.openUrl("orvane-nothing-handles-this://x"));
}

// Payment links carry order tokens: the failure names only scheme and host.
TEST(UrlLauncherPlugin, AFailureLogsNoPathQueryOrFragment) {
  // GLib takes one writer per process: it records while a test listens and
  // passes everything on otherwise.
  static std::string* listening = nullptr;
  static const bool installed = [] {
    g_log_set_writer_func(
        [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
          if (listening == nullptr) return g_log_writer_default(level, fields, count, nullptr);
          for (gsize i = 0; i < count; ++i) {
            if (g_strcmp0(fields[i].key, "MESSAGE") == 0) {
              *listening += static_cast<const char*>(fields[i].value);
              *listening += "\n";
            }
          }
          return G_LOG_WRITER_HANDLED;
        },
        nullptr, nullptr);
    return true;
  }();
  (void)installed;
  std::string logged;
  listening = &logged;
  host::UrlLauncherPlugin launcher;
  EXPECT_FALSE(launcher.openUrl("orvane-nothing-handles-this://pay.example/order/S3CRETPATH?token=S3CRETQUERY#S3CRETFRAG"));
  listening = nullptr;
  EXPECT_NE(logged.find("orvane-nothing-handles-this://pay.example"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("S3CRET"), std::string::npos) << logged;
}

}  // namespace
