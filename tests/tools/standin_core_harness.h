#pragma once
// Running the stand-in core as the client does: a configuration document of
// the client's shape in a private directory (with its rule-set files), the
// program started as a child process on free loopback ports, and the three
// ways of talking to it — its Clash API, its traffic WebSocket and its mixed
// inbound as HTTP proxy, HTTP tunnel and SOCKS5 proxy.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/child_process.h"
#include "tests/support/http_fetch.h"

namespace standin_core {

// A temporary support directory holding "geoip-cn.srs" and "geosite-cn.srs";
// removed with everything in it when the object goes.
class CoreWorkspace {
 public:
  CoreWorkspace();
  ~CoreWorkspace();
  CoreWorkspace(const CoreWorkspace&) = delete;
  CoreWorkspace& operator=(const CoreWorkspace&) = delete;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Where the client writes the plain document.
  std::string configPath() const { return path("config.json.tmp"); }
  void writeConfig(const nlohmann::ordered_json& document) const;
  void writeConfigText(const std::string& text) const;

 private:
  std::string dir_;
};

struct CorePorts {
  int mixed = 0;
  int clashApi = 0;
};

// Two distinct loopback ports that nothing listens on right now.
CorePorts freeCorePorts();

// The nodes of clientDocument(): a plain name, and one with a space and a "/"
// to show that tags travel encoded in Clash API paths.
inline const char* const kHongKongNode = "🇭🇰 香港 01";
inline const char* const kSlashNode = "a/b 节点";
inline const char* const kSelector = "节点选择";
inline const char* const kAutoGroup = "自动选择（推荐）";

// The document the client assembles for two nodes with TUN off, region
// groups left out: cache file and Clash API in `workspace`/on `ports`, DNS
// servers and rules, the mixed inbound, selector, automatic group, the two
// node outbounds, "direct" and "block", route rules and both rule sets.
nlohmann::ordered_json clientDocument(const CorePorts& ports, const CoreWorkspace& workspace);

// Starts the stand-in core with `arguments` (by default "run -c" and the
// workspace's document); its output goes to the workspace's "core.log".
std::unique_ptr<testing_support::ChildProcess> launchCore(
    const CoreWorkspace& workspace, const std::map<std::string, std::string>& environment = {},
    std::optional<std::vector<std::string>> arguments = std::nullopt);

// Pumps the loop until the child exits; false when it is still running after
// `patience`.
bool waitForExit(const testing_support::ChildProcess& core,
                 std::chrono::milliseconds patience = std::chrono::seconds(10));

// Polls until a TCP connection to 127.0.0.1:`port` is accepted.
bool waitUntilListening(int port, std::chrono::milliseconds patience = std::chrono::seconds(10));

// The last line of `output` that is not blank, as the client reads a failed
// core's standard error.
std::string lastLine(const std::string& output);

// A libsoup session that reaches loopback servers directly.
SoupSession* directSession();

// A Clash API client for one core: paths are below "http://127.0.0.1:port".
class ClashApiClient {
 public:
  explicit ClashApiClient(int port, std::string secret = "");
  ~ClashApiClient();
  ClashApiClient(const ClashApiClient&) = delete;
  ClashApiClient& operator=(const ClashApiClient&) = delete;

  // Fails the test (and gives status 0) when no answer comes.
  testing_support::HttpReply send(
      const std::string& method, const std::string& path, const std::string& body = "",
      const std::vector<std::pair<std::string, std::string>>& headers = {});
  testing_support::HttpReply get(const std::string& path) { return send("GET", path); }
  // Polls GET /configs until it answers 200.
  bool waitUntilAnswering(std::chrono::milliseconds patience = std::chrono::seconds(10));
  std::string url(const std::string& path) const;

 private:
  int port_;
  std::string secret_;
  SoupSession* session_;
};

// A tag as one URI-component-encoded path segment.
std::string pathSegment(const std::string& tag);

// The traffic WebSocket, collecting the frames as they come.
class TrafficStream {
 public:
  // Connects to `url`; on failure, null with the handshake's HTTP status in
  // `status` (0 when there was none).
  static std::unique_ptr<TrafficStream> open(
      const std::string& url, unsigned* status,
      const std::vector<std::pair<std::string, std::string>>& headers = {});
  ~TrafficStream();
  TrafficStream(const TrafficStream&) = delete;
  TrafficStream& operator=(const TrafficStream&) = delete;

  const std::vector<nlohmann::json>& frames() const { return frames_; }

 private:
  TrafficStream(SoupSession* session, SoupWebsocketConnection* connection);
  static void onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer self);

  SoupSession* session_;
  SoupWebsocketConnection* connection_;
  std::vector<nlohmann::json> frames_;
};

// Fetches `url` through the mixed inbound with libsoup, using `proxyScheme`
// "http" (absolute-form requests) or "socks5". None when no answer came.
std::optional<testing_support::HttpReply> fetchThroughProxy(const std::string& proxyScheme,
                                                            int mixedPort, const std::string& url);

struct TunnelReply {
  unsigned status = 0;
  std::string body;
};

// GETs `path` from 127.0.0.1:`serverPort` through an HTTP CONNECT tunnel of
// the mixed inbound, opened by GIO's own HTTP proxy client. None when the
// tunnel or the request failed.
std::optional<TunnelReply> fetchThroughTunnel(int mixedPort, int serverPort,
                                              const std::string& path);

}  // namespace standin_core
