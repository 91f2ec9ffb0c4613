#include "tests/services/connection/demo_session.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <filesystem>
#include <fstream>

#include "app/platform/assets.h"
#include "app/platform/paths.h"
#include "app/services/request.h"
#include "app/services/singbox/singbox_binary.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"
#include "tools/demo_panel/seed_data.h"

namespace test_services {

namespace {

// The build tree ships no core, and the TUN permission goes only to an
// installed core equal to the bundle's: the process reads its assets from a
// mirror of the source tree's (links) whose core is the stand-in. Made once,
// removed when the program ends.
struct StandinBundle {
  std::filesystem::path root;
  StandinBundle() {
    gchar* made = g_dir_make_tmp("standin-bundle-XXXXXX", nullptr);
    root = made;
    g_free(made);
    const std::filesystem::path source =
        std::filesystem::path(app::Assets::bundle().dataDirectory()) / "assets";
    const std::filesystem::path mirror = root / "assets";
    std::filesystem::create_directories(mirror / "singbox");
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
      if (entry.path().filename() != "singbox") {
        std::filesystem::create_directory_symlink(entry.path(), mirror / entry.path().filename());
      }
    }
    if (std::filesystem::is_directory(source / "singbox")) {
      for (const auto& entry : std::filesystem::directory_iterator(source / "singbox")) {
        std::filesystem::create_symlink(entry.path(), mirror / "singbox" / entry.path().filename());
      }
    }
    const std::filesystem::path core = root / app::SingboxBinary::kCoreAsset;
    std::filesystem::remove(core);
    std::filesystem::copy_file(STANDIN_CORE_PATH, core);
    app::Assets::bundle().setDataDirectory(root.string());
  }
  ~StandinBundle() { std::filesystem::remove_all(root); }
};

}  // namespace

void installStandinCore() {
  static const StandinBundle bundle;
  const std::string core = app::SingboxBinary::_binaryPath();
  std::filesystem::copy_file(STANDIN_CORE_PATH, core, std::filesystem::copy_options::overwrite_existing);
  g_chmod(core.c_str(), 0755);
  for (const char* ruleSet : {"geoip-cn.srs", "geosite-cn.srs"}) {
    std::ofstream(app::supportDirectory() + "/" + ruleSet) << "rule set";
  }
}

void signInDemoAccount(demo_panel::DemoPanel& panel, app::PanelSession& session) {
  signInDemoAccount(session);
  panel.clearReceived();
}

void signInDemoAccount(app::PanelSession& session) {
  const app::HttpResponse answer = testing_support::runToEnd(session.client().post(
      "passport/auth/login", {{"email", demo_panel::kDemoEmail}, {"password", demo_panel::kDemoPassword}}));
  testing_support::runToEnd(
      session.saveAuthToken(app::extractData(answer).value().at("auth_data").get<std::string>()));
}

bool loopbackPortFree(int port) {
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
  const bool bound = g_socket_bind(socket, address, TRUE, nullptr);
  g_object_unref(address);
  g_object_unref(loopback);
  g_socket_close(socket, nullptr);
  g_object_unref(socket);
  return bound;
}

bool runUntil(testing_support::ManualClock& clock, const std::function<bool()>& done) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    testing_support::pumpFor(20ms);
    clock.advance(50ms);
  }
  return true;
}

void runFor(testing_support::ManualClock& clock, std::chrono::milliseconds span) {
  using namespace std::chrono_literals;
  for (auto ran = 0ms; ran < span; ran += 50ms) {
    testing_support::pumpFor(20ms);
    clock.advance(50ms);
  }
}

}  // namespace test_services
