#include "app/services/ip_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/services/log/log_capture.h"
#include "tests/services/panel/ring_lines.h"
#include "tests/support/loopback_server.h"
#include "tests/support/run_task.h"

namespace app {
namespace {

using test_services::ringLinesWith;
using testing_support::jsonReply;
using testing_support::LoopbackServer;
using testing_support::runToEnd;
using testing_support::ServedReply;
using testing_support::ServedRequest;

// The services name their fields differently: query, lat and lon here, but ip, latitude and
// longitude in the secondary's answer below.
constexpr char kShanghai[] =
    R"({"query":"203.0.113.7","lat":31.2304,"lon":121.4737,"country":"中国","city":"上海"})";
// The latitude is a whole number on purpose: it must be accepted as a coordinate and appears as
// 35.0 in the text.
constexpr char kTokyo[] =
    R"({"ip":"198.51.100.2","latitude":35,"longitude":139.69,"country":"Japan","city":"Tokyo"})";
constexpr char kShanghaiText[] = "IpLocation(203.0.113.7, 中国 上海, 31.2304/121.4737)";
constexpr char kTokyoText[] = "IpLocation(198.51.100.2, Japan Tokyo, 35.0/139.69)";

// Comparing the text checks all parts of a location at once, and none stays distinct from a
// location with empty names.
std::optional<std::string> textOf(const std::optional<IpLocation>& location) {
  if (!location) return std::nullopt;
  return location->toString();
}

struct AnswerCase {
  std::string name;
  ServedReply primary;
  ServedReply secondary;
  // None when neither service gives a position.
  std::optional<std::string> location;
  bool secondaryAsked;
};

class IpLocationAnswerTest : public test_services::LogCapture,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(IpLocationAnswerTest, PrimaryFirstThenSecondary) {
  const AnswerCase& c = GetParam();
  LoopbackServer primary;
  LoopbackServer secondary;
  primary.route("/json/", c.primary);
  secondary.route("/geoip", c.secondary);
  // No proxy host and port, so both requests go straight to the servers.
  const std::optional<IpLocation> location = runToEnd(
      IpLocationService::fetch(std::nullopt, std::nullopt, {primary.url(), secondary.url()}));
  EXPECT_EQ(textOf(location), c.location);
  // Stops the test here if nothing arrived, since the first request is read next.
  ASSERT_EQ(primary.received().size(), 1u);
  EXPECT_EQ(primary.received()[0].query,
            (std::map<std::string, std::string>{{"fields", "query,lat,lon,country,city"},
                                                {"lang", "zh-CN"}}));
  // A usable first answer must not cause a second request.
  EXPECT_EQ(secondary.received().size(), c.secondaryAsked ? 1u : 0u);
}

// Takes the body as raw bytes, which lets one case send a byte that is not valid UTF-8.
ServedReply bytes(std::string body) {
  return ServedReply{.contentType = "application/json", .body = std::move(body)};
}

// A position needs both coordinates as numbers: a missing longitude, "31.2" as text or a null
// latitude makes an answer unusable. The names are optional. With only lat 1 and lon -2.5 the
// address, country and city stay empty, which leaves just their separators in "IpLocation(,  ,
// 1.0/-2.5)", and the secondary is not asked.
INSTANTIATE_TEST_SUITE_P(
    Answers, IpLocationAnswerTest,
    ::testing::Values(
        AnswerCase{"primaryAnswers", jsonReply(kShanghai), jsonReply(kTokyo), kShanghaiText, false},
        AnswerCase{"primaryWithoutLongitude", jsonReply(R"({"query":"1.2.3.4","lat":31.2})"),
                   jsonReply(kTokyo), kTokyoText, true},
        AnswerCase{"primaryCoordinateAsText",
                   jsonReply(R"({"query":"1.2.3.4","lat":"31.2","lon":121.4})"), jsonReply(kTokyo),
                   kTokyoText, true},
        AnswerCase{"primaryNotUtf8", bytes("{\"city\":\"\xff\"}"), jsonReply(kTokyo), kTokyoText,
                   true},
        AnswerCase{"primaryFails", jsonReply(R"({"status":"fail"})", 503), jsonReply(kTokyo),
                   kTokyoText, true},
        AnswerCase{"namesMayBeMissing", jsonReply(R"({"lat":1,"lon":-2.5})"), jsonReply(kTokyo),
                   "IpLocation(,  , 1.0/-2.5)", false},
        AnswerCase{"bothWithoutPosition", jsonReply(R"({"query":"1.2.3.4"})"),
                   jsonReply(R"({"ip":"1.2.3.4","latitude":null,"longitude":2})"), std::nullopt,
                   true}),
    [](const auto& info) { return info.param.name; });

class IpLocationLogTest : public test_services::LogCapture {};

TEST_F(IpLocationLogTest, BothServicesFailingLogsEachFailureAndTheFallBack) {
  LoopbackServer primary;
  LoopbackServer secondary;
  primary.route("/json/", jsonReply("{}", 500));
  secondary.route("/geoip", ServedReply{.contentType = "text/plain", .body = "not json"});
  EXPECT_EQ(runToEnd(IpLocationService::fetch(std::nullopt, std::nullopt,
                                              {primary.url(), secondary.url()})),
            std::nullopt);
  // The address's query is redacted like any other in the log.
  const std::string primaryUrl = primary.url("/json/") + "?***";
  EXPECT_EQ(ringLinesWith("[IpLocationService] HTTP GET " + primaryUrl + " failed: ").size(), 1u);
  EXPECT_EQ(ringLinesWith("[IpLocationService] primary service failed").size(), 1u);
  EXPECT_EQ(ringLinesWith("[IpLocationService] secondary service answer unusable: ").size(), 1u);
  EXPECT_EQ(ringLinesWith("[IpLocationService]").size(), 3u);
}

struct ProxyCase {
  std::string name;
  bool hostGiven;
  bool portGiven;
  // Expected only when host and port are both given.
  bool throughProxy;
};

class IpLocationProxyTest : public ::testing::TestWithParam<ProxyCase> {};

// The proxy answers for both services itself; the services answer
// differently, so the result tells which way the requests went.
TEST_P(IpLocationProxyTest, BothRequestsLeaveThroughTheProxyOnlyWithHostAndPort) {
  const ProxyCase& c = GetParam();
  LoopbackServer primary;
  LoopbackServer secondary;
  LoopbackServer proxy;
  // Neither this answer nor the proxy's for the same path has coordinates. That forces the second
  // request in every case, so the route of both can be seen.
  primary.route("/json/", jsonReply(R"({"query":"direct"})"));
  secondary.route("/geoip", jsonReply(kTokyo));
  // Handles every path, because the proxy has no routes of its own. The path tells which service
  // the request was meant for.
  proxy.fallback([](const ServedRequest& request) {
    return request.path == "/json/"
               ? jsonReply(R"({"query":"proxied"})")
               : jsonReply(R"({"ip":"192.0.2.9","latitude":1.5,"longitude":2.5})");
  });
  const std::optional<std::string> host = c.hostGiven ? std::optional("127.0.0.1") : std::nullopt;
  // The host alone or the port alone is passed on as it is, to show that half a proxy setting is
  // ignored.
  const std::optional<int> port = c.portGiven ? std::optional(proxy.port()) : std::nullopt;
  const std::optional<IpLocation> location =
      runToEnd(IpLocationService::fetch(host, port, {primary.url(), secondary.url()}));

  // The location is read below, so the test must stop here if there is none.
  ASSERT_TRUE(location.has_value());
  if (c.throughProxy) {
    EXPECT_EQ(location->ip, "192.0.2.9");
    ASSERT_EQ(proxy.received().size(), 2u);
    // The connection went to the proxy, but the authority still names the service it was meant
    // for. The order also shows that the primary was asked first.
    EXPECT_EQ(proxy.received()[0].authority, "127.0.0.1:" + std::to_string(primary.port()));
    EXPECT_EQ(proxy.received()[1].authority, "127.0.0.1:" + std::to_string(secondary.port()));
    EXPECT_TRUE(primary.received().empty());
    EXPECT_TRUE(secondary.received().empty());
  } else {
    // The secondary's own answer, reached directly after the primary gave no position.
    EXPECT_EQ(location->ip, "198.51.100.2");
    EXPECT_TRUE(proxy.received().empty());
    EXPECT_EQ(primary.received().size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, IpLocationProxyTest,
                         ::testing::Values(ProxyCase{"hostAndPort", true, true, true},
                                           ProxyCase{"hostOnly", true, false, false},
                                           ProxyCase{"portOnly", false, true, false},
                                           ProxyCase{"neither", false, false, false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
