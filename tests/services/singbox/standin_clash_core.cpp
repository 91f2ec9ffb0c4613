#include "tests/services/singbox/standin_clash_core.h"

#include <glib/gstdio.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_state.h"
#include "tests/support/http_fetch.h"
#include "tests/support/loop.h"

namespace test_services {
namespace {

using nlohmann::ordered_json;

// A loopback port free right now. The socket is kept open by the caller until
// every port is chosen, so two calls never give the same port.
GSocket* bindFreeLoopbackPort(int* port) {
  // Binding to port 0 lets the kernel choose, and the local address then tells which port it took.
  // The returned reference belongs to the caller; dropping it closes the socket and frees the
  // port.
  GSocket* socket =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
  if (!g_socket_bind(socket, any, FALSE, nullptr)) throw std::runtime_error("cannot bind");
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  *port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any);
  g_object_unref(loopback);
  return socket;
}

ordered_json node(const char* tag, int port) {
  return {{"type", "trojan"},
          {"tag", tag},
          {"server", "127.0.0.1"},
          {"server_port", port},
          {"password", "demo-credential"}};
}

ordered_json document(int mixedPort, int clashApiPort, const std::string& secret, int moreNodes) {
  const std::string selector(app::kSelectorTag);
  const std::string autoGroup(app::kAutoGroupTag);
  ordered_json doc = {{"inbounds", ordered_json::array({{{"type", "mixed"},
                                             {"tag", "mixed-in"},
                                             {"listen", "127.0.0.1"},
                                             {"listen_port", mixedPort}}})},
          {"outbounds",
           ordered_json::array({{{"type", "selector"},
                                 {"tag", selector},
                                 {"outbounds", {autoGroup, kHongKongNode, kSlashNode, kOddNode}}},
                                {{"type", "urltest"},
                                 {"tag", autoGroup},
                                 {"outbounds", {kHongKongNode, kSlashNode, kOddNode}}},
                                node(kHongKongNode, 20001),
                                node(kSlashNode, 20002),
                                node(kOddNode, 20003),
                                {{"type", "direct"}, {"tag", "direct"}}})},
          {"route", {{"final", selector}}},
          {"experimental",
           {{"clash_api",
             {{"external_controller", "127.0.0.1:" + std::to_string(clashApiPort)},
              {"secret", secret}}}}}};
  ordered_json& outbounds = doc["outbounds"];
  for (int i = 0; i < moreNodes; ++i) {
    const std::string tag = numberedNodeTag(i);
    outbounds.insert(outbounds.end() - 1, node(tag.c_str(), 30000 + i % 10000));
    outbounds[0]["outbounds"].push_back(tag);
  }
  return doc;
}

// Files go first because rmdir accepts only an empty folder. This works one level deep, enough for
// a folder of plain files; a folder that cannot be opened skips the loop.
void removeTree(const std::string& path) {
  if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) g_unlink((path + "/" + name).c_str());
    g_dir_close(dir);
  }
  g_rmdir(path.c_str());
}

// One probe of the API: true only for status 200, so a refused connection, a timeout or a rejected
// secret all mean "not yet" and the caller can ask again.
bool clashApiAnswers(int port, const std::string& secret) {
  SoupSession* session = soup_session_new();
  // Without a resolver the request goes straight to loopback, whatever proxy the desktop has
  // configured.
  soup_session_set_proxy_resolver(session, nullptr);
  testing_support::HttpRequest request{.url =
                                           "http://127.0.0.1:" + std::to_string(port) + "/configs"};
  request.headers.emplace_back("Authorization", "Bearer " + secret);
  bool answered = false;
  try {
    const auto reply = testing_support::fetchWithin(session, request, std::chrono::seconds(2));
    answered = reply && reply->status == 200;
  } catch (const std::runtime_error&) {
    // Not listening yet.
  }
  g_object_unref(session);
  return answered;
}

}  // namespace

ClashApiTarget::ClashApiTarget(app::SingboxState& state, const std::string& address, const std::string& secret)
    : state_(state) {
  savedAddress_ = std::exchange(state_.clashApiAddress, address);
  savedSecret_ = std::exchange(state_.clashApiSecret, secret);
}

ClashApiTarget::~ClashApiTarget() {
  state_.clashApiAddress = savedAddress_;
  state_.clashApiSecret = savedSecret_;
}

std::string numberedNodeTag(int index) {
  return "node " + std::to_string(index);
}

StandinClashCore::StandinClashCore(app::SingboxState& state, std::string secret, int moreNodes)
    : state_(state), secret_(std::move(secret)) {
  gchar* dir = g_dir_make_tmp("clash-api-XXXXXX", nullptr);
  if (dir == nullptr) throw std::runtime_error("cannot make a temporary directory");
  dir_ = dir;
  g_free(dir);

  GSocket* mixedHold = bindFreeLoopbackPort(&mixedPort_);
  GSocket* clashHold = bindFreeLoopbackPort(&clashApiPort_);
  g_object_unref(mixedHold);
  g_object_unref(clashHold);

  const std::string configPath = dir_ + "/config.json.tmp";
  const std::string text = document(mixedPort_, clashApiPort_, secret_, moreNodes).dump(2);
  g_file_set_contents(configPath.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);

  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_MERGE);
  g_subprocess_launcher_set_stdout_file_path(launcher, (dir_ + "/core.log").c_str());
  process_ = g_subprocess_launcher_spawn(launcher, nullptr, STANDIN_CORE_PATH, "run", "-c",
                                         configPath.c_str(), nullptr);
  g_object_unref(launcher);
  if (process_ == nullptr) throw std::runtime_error("cannot start the stand-in core");

  const bool ready = testing_support::pumpUntil(
      [&] { return clashApiAnswers(clashApiPort_, secret_); }, std::chrono::seconds(10));
  if (!ready) {
    kill();
    g_object_unref(process_);
    removeTree(dir_);
    throw std::runtime_error("the stand-in core's Clash API does not answer");
  }

  target_ = std::make_unique<ClashApiTarget>(state_, "127.0.0.1:" + std::to_string(clashApiPort_), secret_);
}

StandinClashCore::~StandinClashCore() {
  // A test may have called this already. Ending a process that is gone does nothing, and the wait
  // then returns at once.
  kill();
  g_object_unref(process_);
  removeTree(dir_);
}

// Waiting after the forced exit means that the process has really ended, and its ports are closed,
// when this returns. The handle stays valid for the destructor, which releases it.
void StandinClashCore::kill() {
  g_subprocess_force_exit(process_);
  g_subprocess_wait(process_, nullptr, nullptr);
}

}  // namespace test_services
