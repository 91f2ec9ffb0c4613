#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/models/json_read.h"
#include "app/platform/base64.h"
#include "app/runtime/app_error.h"
#include "app/services/http/http_error.h"
#include "app/services/request.h"
#include "app/services/singbox/singbox_subscription.h"
#include "tests/services/connection/demo_session.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/panel/session_test.h"
#include "tests/services/panel/ring_lines.h"
#include "app/services/log/log_buffer.h"
#include "tests/support/loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/streaming_server.h"
#include "tests/support/run_task.h"
#include "tools/demo_panel/demo_panel.h"
#include "tools/demo_panel/seed_data.h"

namespace app {
namespace {

using nlohmann::json;
using test_services::ringLinesWith;
using testing_support::LoopbackServer;
using testing_support::runToEnd;
using testing_support::ServedReply;

// Three alternatives that are searched for inside a name, not matched against the whole of it:
// "剩余流量：10 GB" is dropped by the first one although more text follows.
constexpr char kDefaultFilter[] = "剩余流量|距离下次重置流量|套餐到期";

std::vector<std::string> namesOf(const NodeList& nodes) {
  std::vector<std::string> names;
  for (const NodeRecord& node : nodes) names.emplace_back(node.name());
  return names;
}

// What a record connects with: protocol, server, port and credential. The
// same server must come out alike whichever way it reached the client.
std::string connectionOf(const NodeRecord& record) {
  const json node = record.toJson();
  const json& raw = node.value("rawConfig", json::object());
  return textOf(node, "protocol") + " " + textOf(node, "address") + ":" + textOf(node, "port") +
         " " + textOf(node, "uuid") + textOf(raw, "password") + " " + textOf(raw, "method");
}

std::vector<std::string> connectionsOf(const NodeList& nodes) {
  std::vector<std::string> connections;
  for (const NodeRecord& node : nodes) connections.push_back(connectionOf(node));
  return connections;
}

class SubscriptionFetchTest : public test_services::SessionTest {
 protected:
  // A panel of this kind with the demo account signed in.
  void startSignedIn(demo_panel::PanelKind kind) {
    panel_ = std::make_unique<demo_panel::DemoPanel>(demo_panel::DemoPanelOptions{.kind = kind});
    panel_->start();
    session_._setupApiClient(panel_->siteAddress(), PanelSettings{});
    test_services::signInDemoAccount(*panel_, session_);
  }

  std::string subscribeUrl() {
    return panel_->siteAddress() + "/sub?token=" + panel_->demoAccount().token;
  }
  std::string uuid() { return panel_->demoAccount().uuid; }

  std::vector<std::string> seededNames() {
    std::vector<std::string> names;
    for (const demo_panel::DemoNode& node : panel_->state().nodes) names.push_back(node.name);
    return names;
  }

  // Searches the panel's request record, where paths have no leading slash: the address ends in
  // "/sub?token=...", the recorded path is "sub".
  bool downloaded() {
    for (const demo_panel::ReceivedRequest& request : panel_->received()) {
      if (request.path == "sub") return true;
    }
    return false;
  }

  // Null until startSignedIn runs; the helpers above dereference it without a check. Tests that
  // bring their own LoopbackServer leave it null.
  std::unique_ptr<demo_panel::DemoPanel> panel_;
};

// The name becomes the test's suffix, so it must be unique within the suite and made of letters,
// digits or underscores, as GoogleTest demands.
struct LayoutCase {
  std::string name;
  demo_panel::PanelKind kind;
  NodeLayout layout;
};

class NativeNodesTest : public SubscriptionFetchTest,
                        public ::testing::WithParamInterface<LayoutCase> {};

// The panel's own server list, converted and parsed, must describe the same
// servers as the panel's share links: every field a connection needs agrees.
TEST_P(NativeNodesTest, PanelServerListGivesTheSameServersAsTheSubscription) {
  startSignedIn(GetParam().kind);

  const NodeList native = runToEnd(SingboxSubscription::fetchNodes(session_.client(), subscribeUrl(), uuid(),
                                                                   GetParam().layout));
  EXPECT_FALSE(downloaded());
  EXPECT_EQ(namesOf(native), seededNames());
  EXPECT_EQ(ringLinesWith("[节点获取] 原生接口返回 ").size(), 1u);

  const NodeList downloadedNodes =
      runToEnd(SingboxSubscription::fetchNodesFromSubscription(subscribeUrl()));
  EXPECT_EQ(connectionsOf(native), connectionsOf(downloadedNodes));
}

// Three panel kinds share two layouts: XiaoV2Board is read with the same v2board layout as
// V2Board.
INSTANTIATE_TEST_SUITE_P(
    PanelKinds, NativeNodesTest,
    ::testing::Values(LayoutCase{"XBoard", demo_panel::PanelKind::XBoard, NodeLayout::xboard},
                      LayoutCase{"V2Board", demo_panel::PanelKind::V2Board, NodeLayout::v2board},
                      LayoutCase{"XiaoV2Board", demo_panel::PanelKind::XiaoV2Board,
                                 NodeLayout::v2board}),
    [](const auto& info) { return info.param.name; });

// One way for the native list to give no nodes. The canned answer is optional because a case may
// rely on the fault alone; logged is the text to look for in the log, which may be just the start
// of a message.
struct FallbackCase {
  std::string name;
  demo_panel::Fault nativeFault;
  std::optional<json> nativeAnswer;
  std::string logged;
};

class NativeFallbackTest : public SubscriptionFetchTest,
                           public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(NativeFallbackTest, DownloadsTheSubscriptionAndFiltersItsInfoLines) {
  startSignedIn(demo_panel::PanelKind::XiaoV2Board);
  panel_->options().faults["user/server/fetch"] = GetParam().nativeFault;
  if (GetParam().nativeAnswer) {
    panel_->options().cannedAnswers["user/server/fetch"] = *GetParam().nativeAnswer;
  }

  const NodeList nodes = runToEnd(SingboxSubscription::fetchNodes(session_.client(), subscribeUrl(), uuid()));
  EXPECT_TRUE(downloaded());
  // The subscription starts with three account-information lines that the
  // build's filter removes.
  EXPECT_EQ(namesOf(nodes), seededNames());
  EXPECT_EQ(ringLinesWith(GetParam().logged).size(), 1u);
  EXPECT_EQ(ringLinesWith("[订阅解析] 节点过滤: ").size(), 1u);
}

// An empty list and a value that is no list both count as "no data" and share one message. The
// HTTP 500 takes the failure message instead, whose expected text stops at the colon because
// details may follow it.
INSTANTIATE_TEST_SUITE_P(
    NativeFailures, NativeFallbackTest,
    ::testing::Values(
        FallbackCase{"EmptyList", {}, json{{"data", json::array()}},
                     "[节点获取] 原生接口无数据，回退订阅链接"},
        FallbackCase{"DataNotAList", {}, json{{"data", "none"}},
                     "[节点获取] 原生接口无数据，回退订阅链接"},
        FallbackCase{"ServerError", {.status = 500, .message = "boom"}, std::nullopt,
                     "[节点获取] 原生接口失败，回退订阅链接: "}),
    [](const auto& info) { return info.param.name; });

TEST_F(SubscriptionFetchTest, UnknownAndBrokenPanelNodesAreSkippedWithAWarning) {
  startSignedIn(demo_panel::PanelKind::V2Board);
  panel_->options().cannedAnswers["user/server/fetch"] =
      json{{"data",
            {{{"type", "wireguard"}, {"host", "1.2.3.4"}, {"port", 51820}, {"name", "WG"}},
             "not a node",
             {{"type", "trojan"}, {"host", "5.6.7.8"}, {"port", 443}, {"name", "Tokyo"}}}}};

  const NodeList nodes = runToEnd(SingboxSubscription::_fetchNativeNodes(session_.client(), uuid()));
  EXPECT_EQ(namesOf(nodes), std::vector<std::string>{"Tokyo"});
  EXPECT_EQ(ringLinesWith("[节点获取] 跳过无法识别的原生节点: type=wireguard, name=WG").size(), 1u);
}

TEST_F(SubscriptionFetchTest, DownloadFailuresReachTheCaller) {
  startSignedIn(demo_panel::PanelKind::XiaoV2Board);
  panel_->options().cannedAnswers["user/server/fetch"] = json{{"data", json::array()}};
  panel_->options().faults["sub"] = demo_panel::Fault{.status = 502, .message = "down"};

  EXPECT_THROW(runToEnd(SingboxSubscription::fetchNodes(session_.client(), subscribeUrl(), uuid())), HttpError);
  try {
    runToEnd(SingboxSubscription::fetchNodes(session_.client(), "  ", uuid()));
    ADD_FAILURE() << "an empty subscription address must fail";
  } catch (const AppError& error) {
    EXPECT_STREQ(error.what(), "订阅地址为空");
  }
}

TEST_F(SubscriptionFetchTest, DownloadSendsTheClientsUserAgentAndNoToken) {
  LoopbackServer server;
  server.route("/sub", ServedReply{.contentType = "text/plain",
                                   .body = "trojan://secret@example.org:443#Osaka\n"});
  const NodeList nodes = runToEnd(SingboxSubscription::fetchNodesFromSubscription(server.url("/sub")));
  EXPECT_EQ(namesOf(nodes), std::vector<std::string>{"Osaka"});
  // An assertion and not an expectation, because the lines below index element 0, which must
  // exist.
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].header("user-agent"), buildUserAgent());
  EXPECT_EQ(server.received()[0].header("authorization"), "");
}

TEST_F(SubscriptionFetchTest, ABodyThatIsNotUtf8IsADecodingFailure) {
  LoopbackServer server;
  server.route("/sub", ServedReply{.contentType = "text/plain",
                                   .body = "trojan://pw@example.org:443#\xff\xfe\n"});
  EXPECT_ANY_THROW(runToEnd(SingboxSubscription::fetchNodesFromSubscription(server.url("/sub"))));
}

// How far memory use rises while a task runs. Under AddressSanitizer freed
// blocks stay resident in its quarantine, so there the live heap is sampled
// on every turn of the loop; otherwise the process's peak resident size is
// compared before and after.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAMPLE_LIVE_HEAP 1
#endif
#endif
#ifdef SAMPLE_LIVE_HEAP
#include <sanitizer/allocator_interface.h>
#endif

template <class T>
std::size_t memoryGrowthWhile(Task<T>& task) {
#ifdef SAMPLE_LIVE_HEAP
  const std::size_t base = __sanitizer_get_current_allocated_bytes();
  std::size_t peak = base;
  testing_support::pumpUntil([&] {
    peak = std::max(peak, __sanitizer_get_current_allocated_bytes());
    return task.done();
  }, std::chrono::seconds(20));
  return peak - base;
#else
  const auto peakResident = [] {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
  };
  const std::size_t before = peakResident();
  testing_support::pumpUntil([&] { return task.done(); }, std::chrono::seconds(20));
  return peakResident() - before;
#endif
}

struct OversizeCase {
  std::string name;
  bool announced;
};

class OversizeSubscriptionTest : public SubscriptionFetchTest,
                                 public ::testing::WithParamInterface<OversizeCase> {};

// A 40 MB answer, announced or not, ends the download at the limit instead of
// being read whole.
TEST_P(OversizeSubscriptionTest, FailsAtTheLimitWithoutReadingItAll) {
  constexpr std::size_t kServed = 40 * 1024 * 1024;
  testing_support::StreamingServer server({.size = kServed, .announced = GetParam().announced});
  Task<NodeList> fetching =
      SingboxSubscription::fetchNodesFromSubscription(server.url("/sub?token=T0PSECRET"));
  EXPECT_LT(memoryGrowthWhile(fetching), std::size_t{100} * 1024 * 1024);
  try {
    runToEnd(std::move(fetching));
    ADD_FAILURE() << "a 40 MB subscription was accepted";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::tooLarge);
  }
  EXPECT_LT(server.bodyBytesSent(), kServed);
  EXPECT_EQ(ringLinesWith("[订阅解析] 订阅下载失败: ").size(), 1u);
  EXPECT_TRUE(ringLinesWith("T0PSECRET").empty());
}

INSTANTIATE_TEST_SUITE_P(Bodies, OversizeSubscriptionTest,
                         ::testing::Values(OversizeCase{"announced", true},
                                           OversizeCase{"unannounced", false}),
                         [](const auto& info) { return info.param.name; });

// One byte per second never falls silent for the receive time-out, so only
// the total deadline ends it: time runs on the test's clock, a second for
// every byte that arrives.
TEST_F(SubscriptionFetchTest, OneBytePerSecondEndsAtTheTotalDeadline) {
  testing_support::ManualClock clock;
  testing_support::StreamingServer server(
      {.size = 1000, .announced = false, .bytesPerTick = 1, .gap = std::chrono::milliseconds(5)});
  Task<NodeList> fetching = SingboxSubscription::fetchNodesFromSubscription(server.url("/sub"));
  int seconds = 0;
  while (!fetching.done() && seconds < 120) {
    const std::size_t sent = server.bodyBytesSent();
    testing_support::pumpUntil([&] { return server.bodyBytesSent() > sent || fetching.done(); },
                               std::chrono::seconds(5));
    clock.advance(std::chrono::seconds(1));
    testing_support::pumpFor(std::chrono::milliseconds(1));
    ++seconds;
  }
  try {
    runToEnd(std::move(fetching));
    ADD_FAILURE() << "the dripping download never ended";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::totalTimeout);
  }
  EXPECT_GE(seconds, 59);
  EXPECT_LE(seconds, 61);
  EXPECT_LT(server.bodyBytesSent(), 1000u);
}

// A failing request's address keeps its token out of the log and the export.
TEST_F(SubscriptionFetchTest, TokenOfAFailingAddressIsRedactedInLogAndExport) {
  EXPECT_THROW(
      runToEnd(SingboxSubscription::fetchNodesFromSubscription("ftp://sub.example/s?token=T0PSECRET")),
      HttpError);
  const std::vector<std::string> lines = ringLinesWith("sub.example/s?***");
  EXPECT_EQ(lines.size(), 1u);
  const std::string exported = LogBuffer::instance().exportText();
  EXPECT_NE(exported.find("sub.example/s?***"), std::string::npos);
  EXPECT_EQ(exported.find("T0PSECRET"), std::string::npos);
}

// A subscription body and the node names expected from it, in order; an empty list means that no
// line is recognised.
struct TextCase {
  std::string name;
  std::string text;
  std::vector<std::string> names;
};

class SubscriptionTextTest : public test_services::LogCapture,
                             public ::testing::WithParamInterface<TextCase> {};

TEST_P(SubscriptionTextTest, YieldsOneRecordPerRecognisedLink) {
  EXPECT_EQ(namesOf(SingboxSubscription::parseNodesFromSubscriptionText(GetParam().text)),
            GetParam().names);
}

// Windows line endings on both lines: the expected names are "One" and "Two", so a carriage return
// left on a name would fail the comparison.
const std::string kTwoLinks =
    "trojan://pw@a.example:443#One\r\nvless://id@b.example:8443?security=tls#Two\r\n";

// The last case expects "One" alone: socks is no recognised scheme, and the upper-case VLESS is
// skipped because schemes are matched by case. In the blank-line case the spaces after "#Two" must
// not end up in the name, and a vless link without a port still counts.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SubscriptionTextTest,
    ::testing::Values(
        TextCase{"Empty", "  \n ", {}},
        TextCase{"Base64WithWindowsLineEndings", base64Encode(kTwoLinks), {"One", "Two"}},
        TextCase{"Base64WithSurroundingSpace", "\n  " + base64Encode(kTwoLinks) + "  \n",
                 {"One", "Two"}},
        // A line break inside the base64 text makes it undecodable; it is then
        // read as plain lines, which are no links.
        TextCase{"Base64BrokenByALineBreak",
                 base64Encode(kTwoLinks).substr(0, 20) + "\n" + base64Encode(kTwoLinks).substr(20),
                 {}},
        TextCase{"PlainWithBlankLines", "\n\ntrojan://pw@a.example:443#One\n\n\n  \n" +
                                            std::string("vless://id@b.example#Two  \n"),
                 {"One", "Two"}},
        TextCase{"OtherSchemesSkipped",
                 "socks://x@y:1#S\ntrojan://pw@a.example:443#One\nVLESS://id@b.example#Up\n",
                 {"One"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SubscriptionFetchTest, LogsAProtocolSummaryOrAShortPreview) {
  SingboxSubscription::parseNodesFromSubscriptionText(
      "trojan://p@a:1#A\nvless://i@b:2#B\ntrojan://p@c:3#C\n");
  EXPECT_EQ(ringLinesWith("[订阅解析] Base64 → URI 列表, 3 个节点 (trojan×2, vless×1)").size(), 1u);

  // 150 characters of Chinese: the preview keeps 100 characters, not bytes.
  std::string unreadable;
  // The character takes three bytes in UTF-8, so the text is 450 bytes long and the expected
  // preview 300. A cut at 100 bytes would fall inside the 34th character.
  for (int i = 0; i < 150; ++i) unreadable += "无";
  SingboxSubscription::parseNodesFromSubscriptionText(unreadable);
  std::string preview;
  for (int i = 0; i < 100; ++i) preview += "无";
  // Searches by the fixed start of the message; the ends_with check then requires the closing
  // bracket right after the 100th character, so a preview of 101 would fail.
  const auto warnings = ringLinesWith("[订阅解析] 未识别到任何节点 (内容前100字: ");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].ends_with("[订阅解析] 未识别到任何节点 (内容前100字: " + preview + ")"))
      << warnings[0];
}

// A filter pattern and the names that must survive it, in their original order.
struct FilterCase {
  std::string name;
  std::string pattern;
  std::vector<std::string> kept;
};

class NameFilterTest : public test_services::LogCapture,
                       public ::testing::WithParamInterface<FilterCase> {};

TEST_P(NameFilterTest, RemovesMatchingNamesOnly) {
  NodeList nodes;
  for (const char* name : {"剩余流量：10 GB", "香港 01", "套餐到期：2027-01-01", "hk-remaining"}) {
    nodes.push_back(NodeRecord::fromJson({{"protocol", "trojan"}, {"name", name}}));
  }
  EXPECT_EQ(namesOf(SingboxSubscription::_applyNameFilter(nodes, GetParam().pattern)),
            GetParam().kept);
}

// An empty pattern and one that does not compile, such as "(剩余" with its open group, both leave
// the list whole. "HK" does not touch "hk-remaining", as case counts. The class "[香剩]" must work
// on characters: 剩 (E5 89 A9) and 套 (E5 A5 97) share their first byte, so a bytewise match would
// also drop "套餐到期：2027-01-01".
INSTANTIATE_TEST_SUITE_P(
    Patterns, NameFilterTest,
    ::testing::Values(
        FilterCase{"Default", kDefaultFilter, {"香港 01", "hk-remaining"}},
        FilterCase{"Empty", "", {"剩余流量：10 GB", "香港 01", "套餐到期：2027-01-01", "hk-remaining"}},
        FilterCase{"CaseSensitive", "HK", {"剩余流量：10 GB", "香港 01", "套餐到期：2027-01-01", "hk-remaining"}},
        FilterCase{"ChineseClass", "^[香剩]", {"套餐到期：2027-01-01", "hk-remaining"}},
        FilterCase{"Invalid", "(剩余", {"剩余流量：10 GB", "香港 01", "套餐到期：2027-01-01", "hk-remaining"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
