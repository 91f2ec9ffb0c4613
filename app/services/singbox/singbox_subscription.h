#pragma once
// The signed-in user's subscription as node records: the panel's own server
// list converted link by link, else the subscription URL's text; then the
// build's name filter, which removes the informational pseudo-nodes panels
// put into subscriptions.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/runtime/task.h"
#include "app/services/http/http_client.h"
#include "app/services/singbox/node_record.h"
#include "app/services/singbox/protocols/node_layout.h"

namespace app {

class SingboxSubscription {
 public:
  // The panel's server list (asked through `panel`) when it yields nodes,
  // else the download. Raises only when the download fails.
  static Task<NodeList> fetchNodes(HttpClient panel, std::string subscribeUrl, std::string uuid,
                                   NodeLayout layout = nodeLayoutFromConfig());
  // Raises "订阅地址为空" for an empty URL and the HTTP client's error for a
  // failed download.
  static Task<NodeList> fetchNodesFromSubscription(std::string subscribeUrl);
  // Base64 or plain subscription text to records; never raises.
  static NodeList parseNodesFromSubscriptionText(std::string_view text);
  // The same, a slice of lines at a time with a turn of the main loop
  // between slices, so a large subscription never holds the window still.
  static Task<NodeList> parseNodesFromSubscriptionTextInSteps(std::string text);
  // Lines per slice: a few milliseconds of parsing.
  static constexpr std::size_t kLinesPerStep = 2000;
  // The panel's node objects per slice of the native path: each is turned
  // into a link first, about four times the work of a line.
  static constexpr std::size_t kNativeNodesPerStep = 500;

  // "user/server/fetch" through the panel client, each node converted to a
  // link and parsed; nodes that do not convert or parse are logged and left
  // out.
  static Task<NodeList> _fetchNativeNodes(HttpClient panel, std::string uuid,
                                          NodeLayout layout = nodeLayoutFromConfig());
  // Drops the records whose name matches `pattern` (case-sensitive, UTF-8);
  // an empty or invalid pattern keeps them all.
  static NodeList _applyNameFilter(NodeList list, std::string_view pattern);
  // The same with this build's "node_filter".
  static NodeList _applyNameFilter(NodeList list);
  static std::optional<std::string> _decodeBase64Flex(std::string_view text);

  // One share link to a record by its scheme (case-sensitive); the line is
  // not trimmed here.
  static std::optional<NodeRecord> _parseNodeUri(std::string_view line);
  // One panel node object to a share link; nothing for an unknown type, an
  // empty host or a missing port.
  static std::optional<std::string> _nativeToUri(const std::string& uuid, const nlohmann::json& node,
                                                 NodeLayout layout = nodeLayoutFromConfig());
};

}  // namespace app
