#include "app/services/singbox/singbox_subscription.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "app/config/config.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/platform/format_error.h"
#include "app/platform/utf8_regex.h"
#include "app/runtime/app_error.h"
#include "app/runtime/main_loop.h"
#include "app/services/http/http_client.h"
#include "app/services/http/json_off_loop.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {
namespace {

constexpr auto kDownloadConnectTimeout = std::chrono::seconds(15);
constexpr auto kDownloadReceiveTimeout = std::chrono::seconds(20);
constexpr auto kDownloadTotalTimeout = std::chrono::seconds(60);
// Far above any real node list, far below what would strain memory.
constexpr std::size_t kMaxSubscriptionBytes = 32 * 1024 * 1024;
constexpr std::size_t kPreviewLength = 100;

// The subscription download goes straight to the subscription host with its
// own client: it is not a panel call and carries no sign-in token.
HttpClient subscriptionClient() {
  HttpClientOptions options;
  options.connectTimeout = kDownloadConnectTimeout;
  options.receiveTimeout = kDownloadReceiveTimeout;
  options.totalTimeout = kDownloadTotalTimeout;
  options.maxBodyBytes = kMaxSubscriptionBytes;
  options.headers = {{"User-Agent", buildUserAgent()}};
  options.responseType = ResponseType::text;
  return HttpClient(std::move(options));
}

// The lines of a subscription text: the text itself, or what its Base64
// decodes to (plain link lists fail to decode and are read as they are),
// split at every run of carriage returns and line feeds, trimmed, the empty
// ones dropped. Views into the text or into the decoding, so it stays where
// it is made.
class SubscriptionLines {
 public:
  explicit SubscriptionLines(std::string_view text) {
    content_ = trimmed(text);
    if (content_.empty()) return;
    decoded_ = SingboxSubscription::_decodeBase64Flex(content_);
    if (decoded_ && !trimmed(*decoded_).empty()) content_ = trimmed(*decoded_);
    std::size_t start = 0;
    while (start <= content_.size()) {
      // A plain loop: find_first_of tests each character with a memchr call.
      std::size_t end = start;
      while (end < content_.size() && content_[end] != '\r' && content_[end] != '\n') ++end;
      const std::string_view line = trimmed(content_.substr(start, end - start));
      if (!line.empty()) lines_.push_back(line);
      start = end + 1;
    }
  }
  SubscriptionLines(const SubscriptionLines&) = delete;
  SubscriptionLines& operator=(const SubscriptionLines&) = delete;

  std::string_view content() const { return content_; }
  std::size_t size() const { return lines_.size(); }
  // The records of lines [begin, end) appended to `nodes`.
  void parse(std::size_t begin, std::size_t end, NodeList& nodes) const {
    for (std::size_t i = begin; i < end && i < lines_.size(); ++i) {
      std::optional<NodeRecord> record = SingboxSubscription::_parseNodeUri(lines_[i]);
      if (record) nodes.push_back(std::move(*record));
    }
  }

 private:
  std::optional<std::string> decoded_;
  std::string_view content_;
  std::vector<std::string_view> lines_;
};

// "vless×2, trojan×1": each protocol in order of first appearance.
std::string protocolSummary(const NodeList& nodes) {
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const NodeRecord& node : nodes) {
    const std::string protocol(protocolName(node.protocol()));
    auto it = std::find_if(counts.begin(), counts.end(),
                           [&](const auto& entry) { return entry.first == protocol; });
    if (it == counts.end()) {
      counts.emplace_back(protocol, 1);
    } else {
      ++it->second;
    }
  }
  std::string summary;
  for (const auto& [protocol, count] : counts) {
    if (!summary.empty()) summary += ", ";
    summary += protocol + "×" + std::to_string(count);
  }
  return summary;
}

// At most `count` characters (not bytes) of `text`, so a preview never ends
// in half a character.
std::string firstCharacters(std::string_view text, std::size_t count) {
  // g_utf8_next_char relies on valid UTF-8, so text that fails the check is cut by bytes instead.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::string(text.substr(0, count));
  }
  const char* end = text.data();
  const char* const limit = text.data() + text.size();
  // Stops at the count or at the end of the text, whichever comes first. For "é1x" and a count of
  // 2 it steps two bytes, then one, and keeps the three bytes of "é1".
  for (std::size_t i = 0; i < count && end < limit; ++i) end = g_utf8_next_char(end);
  return std::string(text.data(), end);
}

void logParsed(const NodeList& nodes, std::string_view content) {
  if (content.empty()) return;
  if (nodes.empty()) {
    appLogger.warning("[订阅解析] 未识别到任何节点 (内容前100字: " +
                      firstCharacters(content, kPreviewLength) + ")");
  } else {
    appLogger.debug("[订阅解析] Base64 → URI 列表, " + std::to_string(nodes.size()) + " 个节点 (" +
                    protocolSummary(nodes) + ")");
  }
}

}  // namespace

Task<NodeList> SingboxSubscription::fetchNodes(HttpClient panel, std::string subscribeUrl, std::string uuid,
                                               NodeLayout layout) {
  try {
    Task<NodeList> fetchingNative = _fetchNativeNodes(std::move(panel), std::move(uuid), layout);
    NodeList native = co_await fetchingNative;
    if (!native.empty()) {
      appLogger.debug("[节点获取] 原生接口返回 " + std::to_string(native.size()) + " 个节点");
      co_return _applyNameFilter(std::move(native));
    }
    appLogger.debug("[节点获取] 原生接口无数据，回退订阅链接");
  } catch (const std::exception& error) {
    appLogger.debug(std::string("[节点获取] 原生接口失败，回退订阅链接: ") + error.what());
  }
  Task<NodeList> downloading = fetchNodesFromSubscription(std::move(subscribeUrl));
  co_return co_await downloading;
}

Task<NodeList> SingboxSubscription::_fetchNativeNodes(HttpClient panel, std::string uuid, NodeLayout layout) {
  Task<HttpResponse> asking = panel.get("user/server/fetch");
  HttpResponse response = co_await asking;
  // Thousands of nodes make a document that takes long to decode, copy and
  // free: it is moved, never copied, and decoded and freed off the loop.
  const std::size_t textBytes = response.text.size();
  nlohmann::json body;
  if (response.json) {
    body = std::move(*response.json);
  } else {
    Task<nlohmann::json> decoding = decodeJsonOffLoop(std::move(response.text));
    body = co_await decoding;
  }
  if (body.is_string()) {
    Task<nlohmann::json> decoding = decodeJsonOffLoop(body.get<std::string>());
    body = co_await decoding;
  }
  const nlohmann::json* data = memberOf(body, "data");
  NodeList nodes;
  if (!data || !data->is_array()) {
    releaseJsonOffLoop(std::move(body), textBytes);
    co_return nodes;
  }

  nodes.reserve(data->size());
  for (std::size_t i = 0; i < data->size(); ++i) {
    if (i > 0 && i % kNativeNodesPerStep == 0) co_await nextIteration();
    const nlohmann::json& node = (*data)[i];
    if (!node.is_object()) continue;
    const std::optional<std::string> link = _nativeToUri(uuid, node, layout);
    if (!link) {
      appLogger.warning("[节点获取] 跳过无法识别的原生节点: type=" + textOf(node, "type") +
                        ", name=" + textOf(node, "name"));
      continue;
    }
    std::optional<NodeRecord> record = _parseNodeUri(*link);
    if (!record) {
      // The link carries the user's credential, so only the type is logged.
      appLogger.warning("[节点获取] 原生节点 URI 解析失败: type=" + textOf(node, "type"));
      continue;
    }
    nodes.push_back(std::move(*record));
  }
  releaseJsonOffLoop(std::move(body), textBytes);
  co_return nodes;
}

Task<NodeList> SingboxSubscription::fetchNodesFromSubscription(std::string subscribeUrl) {
  const std::string url(trimmed(subscribeUrl));
  if (url.empty()) throw AppError("订阅地址为空");
  appLogger.debug("[订阅解析] 下载订阅指定订阅链接");
  const HttpClient client = subscriptionClient();
  std::optional<HttpResponse> answer;
  try {
    Task<HttpResponse> downloading = client.get(url);
    answer = co_await downloading;
  } catch (const std::exception& error) {
    appLogger.error(std::string("[订阅解析] 订阅下载失败: ") + error.what());
    throw;
  }
  const HttpResponse& response = *answer;
  if (!g_utf8_validate(response.text.data(), static_cast<gssize>(response.text.size()), nullptr)) {
    throw FormatError("the subscription is not UTF-8 text");
  }
  Task<NodeList> parsing = parseNodesFromSubscriptionTextInSteps(std::move(answer->text));
  NodeList nodes = co_await parsing;
  co_return _applyNameFilter(std::move(nodes));
}

NodeList SingboxSubscription::parseNodesFromSubscriptionText(std::string_view text) {
  const SubscriptionLines lines(text);
  NodeList nodes;
  nodes.reserve(lines.size());
  lines.parse(0, lines.size(), nodes);
  logParsed(nodes, lines.content());
  return nodes;
}

Task<NodeList> SingboxSubscription::parseNodesFromSubscriptionTextInSteps(std::string text) {
  const SubscriptionLines lines(text);
  NodeList nodes;
  nodes.reserve(lines.size());
  for (std::size_t begin = 0; begin < lines.size(); begin += kLinesPerStep) {
    if (begin > 0) co_await nextIteration();
    lines.parse(begin, begin + kLinesPerStep, nodes);
  }
  logParsed(nodes, lines.content());
  co_return nodes;
}

// Without a configured "node_filter" the pattern is empty, which switches filtering off.
NodeList SingboxSubscription::_applyNameFilter(NodeList list) {
  return _applyNameFilter(std::move(list), config("node_filter").value_or(""));
}

NodeList SingboxSubscription::_applyNameFilter(NodeList list, std::string_view pattern) {
  if (pattern.empty()) return list;
  const std::optional<Utf8Regex> filter = Utf8Regex::compile(pattern);
  if (!filter) return list;
  const std::size_t before = list.size();
  std::erase_if(list, [&](const NodeRecord& node) { return filter->search(node.name()); });
  if (list.size() != before) {
    appLogger.debug("[订阅解析] 节点过滤: " + std::to_string(before) + " → " +
                    std::to_string(list.size()) + " (过滤 " + std::to_string(before - list.size()) +
                    " 个)");
  }
  return list;
}

}  // namespace app
