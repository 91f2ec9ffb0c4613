#include "app/services/api_discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config/config.h"
#include "app/services/crypto_helper.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/panel/session_test.h"
#include "tests/services/panel/ring_lines.h"
#include "tests/support/loopback_server.h"
#include "tests/support/run_task.h"
#include "tests/support/self_signed_certificate.h"
#include "tests/support/silent_tcp_server.h"
#include "tools/demo_panel/demo_panel.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_services::ringIndexOf;
using test_services::ringLinesWith;
using testing_support::jsonReply;
using testing_support::LoopbackServer;
using testing_support::runToEnd;
using testing_support::ServedReply;
using testing_support::ServedRequest;

// Appended to a candidate's address to form its probe, so a candidate with the path "/a" is probed
// at "/a/api/v1/guest/comm/config". Servers that route or record probes must use this full path.
constexpr char kProbePath[] = "/api/v1/guest/comm/config";
// Only ever travels as the name parameter of a query to a loopback resolver, which compares it as
// text.
constexpr char kDnsName[] = "panel.example.com";
constexpr char kSecret[] = "discovery passphrase";

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty, because an empty match is found
// at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The panel is started before it is handed out, so callers can read siteAddress() at once. They
// must keep the pointer for as long as the address should answer.
std::unique_ptr<demo_panel::DemoPanel> startedPanel(demo_panel::DemoPanelOptions options = {}) {
  auto panel = std::make_unique<demo_panel::DemoPanel>(std::move(options));
  panel->start();
  return panel;
}

// A DNS-over-HTTPS JSON answer with these TXT data texts.
ServedReply dohAnswer(const std::vector<std::string>& records) {
  // Created as an array so that no records gives "Answer":[]; a default json would be written as
  // null.
  json answer = json::array();
  for (const std::string& data : records)
    answer.push_back({{"name", kDnsName}, {"type", 16}, {"data", data}});
  // Type 16 in the entries above is the DNS number for TXT, and Status 0 means that the query
  // succeeded.
  return ServedReply{.contentType = "application/dns-json",
                     .body = json{{"Status", 0}, {"Answer", answer}}.dump()};
}

ServedReply textFile(std::string body) {
  return ServedReply{.contentType = "text/plain", .body = std::move(body)};
}

// The demo panel records paths without the leading "/api/v1/", hence the shorter text than
// kProbePath. Any request for this path counts, also one sent later through apiClient().
std::size_t probesReceived(demo_panel::DemoPanel& panel) {
  return static_cast<std::size_t>(std::count_if(
      panel.received().begin(), panel.received().end(),
      [](const demo_panel::ReceivedRequest& r) { return r.path == "guest/comm/config"; }));
}

class DiscoveryTest : public test_services::SessionTest {
 protected:
  std::optional<std::string> discover() { return runToEnd(initApi(session_, settings_)); }

  // Nothing configured: each test adds its sources.
  DiscoverySettings settings_;
};

TEST_F(DiscoveryTest, FastestOfThreeWorkingPanelsWinsEvenWhenListedLast) {
  auto slowest = startedPanel({.faults = {{"guest/comm/config", {.delay = 900ms}}}});
  auto slow = startedPanel({.faults = {{"guest/comm/config", {.delay = 450ms}}}});
  auto fast = startedPanel();
  LoopbackServer files;
  files.route("/panels.txt", textFile(slowest->siteAddress() + "\n" + slow->siteAddress() + "/"));
  settings_.ossApiList = files.url("/panels.txt");
  settings_.fallbackApi = fast->siteAddress();

  EXPECT_EQ(discover(), fast->siteAddress());
  EXPECT_EQ(ringLinesWith("[API] candidates count: 3").size(), 1u);
  EXPECT_EQ(ringLinesWith("[API] activated: " + fast->siteAddress()).size(), 1u);
  EXPECT_EQ(remoteConfig("app_description"), json("Orvane 演示面板"));
  // Every candidate was asked at the same time, not one after another.
  EXPECT_EQ(probesReceived(*slowest), 1u);
  EXPECT_EQ(probesReceived(*slow), 1u);

  // The shared client now talks to the winner.
  runToEnd(session_.client().get("guest/comm/config"));
  EXPECT_EQ(probesReceived(*fast), 2u);
  EXPECT_EQ(probesReceived(*slowest), 1u);
}

// The four candidates fail in four ways: a 500 status, a page that is not JSON, JSON that is not
// an object, and a refused connection.
TEST_F(DiscoveryTest, AllCandidatesFailingGivesNone) {
  LoopbackServer broken;
  // One server plays three candidates, told apart by the path prefix in front of the probe path.
  broken.route(std::string("/status500") + kProbePath, jsonReply(R"({"message":"boom"})", 500));
  broken.route(std::string("/html") + kProbePath,
               ServedReply{.contentType = "text/html", .body = "<html>502 Bad Gateway</html>"});
  broken.route(std::string("/list") + kProbePath, jsonReply("[1,2]"));
  LoopbackServer files;
  files.route("/panels.txt", textFile(broken.url("/status500") + "," + broken.url("/html") + "," +
                                      broken.url("/list")));
  // The setting takes several file addresses separated by commas. The second has no route and adds
  // no candidate, only the one "fetch candidate list failed" line expected below.
  settings_.ossApiList = files.url("/panels.txt") + "," + files.url("/missing.txt");
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(testing_support::refusingLoopbackPort());
  settings_.fallbackApi = refused;

  EXPECT_EQ(discover(), std::nullopt);
  // Three from the file and the fallback; the missing file does not reduce the count.
  EXPECT_EQ(ringLinesWith("[API] candidates count: 4").size(), 1u);
  EXPECT_EQ(ringLinesWith("[API] fetch candidate list failed: ").size(), 1u);
  EXPECT_EQ(ringLinesWith("[API] all candidates unavailable").size(), 1u);
  EXPECT_TRUE(ringLinesWith("[API] activated").empty());
  // The list answer is no failure of the request, just no settings.
  EXPECT_EQ(ringLinesWith("[API] probe failed (" + broken.url()).size(), 2u);
  EXPECT_EQ(ringLinesWith("[API] probe failed (" + refused + "): ").size(), 1u);
}

// Where candidates come from and how their texts are read, seen from the
// probes that reach a recording server. "{base}" stands for its address.
struct SourceCase {
  std::string name;
  std::vector<std::string> txtRecords;  // TXT data of the DNS name; none: no DNS name
  std::string file;                     // body of the candidate file; empty: no file
  std::string fallback;
  bool encryptRecords = false;
  bool encryptFile = false;
  // The build has a secret; encrypted sources imply one.
  bool withSecret = false;
  // Order does not matter, but a prefix listed once must be probed exactly once.
  std::vector<std::string> probed;  // path prefixes that were probed, each as often as listed
};

class DiscoverySourceTest : public DiscoveryTest,
                            public ::testing::WithParamInterface<SourceCase> {};

TEST_P(DiscoverySourceTest, ProbesEachDistinctCandidateOnce) {
  const SourceCase& c = GetParam();
  LoopbackServer probes;  // answers 404 to everything: every probe fails
  LoopbackServer sources;
  const auto fill = [&](const std::string& text, bool encrypt) {
    const std::string filled = replaceAll(text, "{base}", probes.url());
    return encrypt ? CryptoHelper::encrypt(filled, kSecret) : filled;
  };
  std::vector<std::string> records;
  for (const std::string& record : c.txtRecords) records.push_back(fill(record, c.encryptRecords));
  sources.route("/dns-query", [&](const ServedRequest& request) {
    return request.query.at("name") == kDnsName ? dohAnswer(records) : dohAnswer({});
  });
  sources.route("/panels.txt", textFile(fill(c.file, c.encryptFile)));
  settings_.resolvers = {sources.url("/dns-query")};
  // The secret authenticates published lists even without payload encryption.
  if (c.withSecret || c.encryptRecords || c.encryptFile) settings_.panel.apiSecret = kSecret;
  if (!c.txtRecords.empty()) settings_.dnsApiList = kDnsName;
  if (!c.file.empty()) settings_.ossApiList = sources.url("/panels.txt");
  settings_.fallbackApi = fill(c.fallback, false);

  EXPECT_EQ(discover(), std::nullopt);
  std::vector<std::string> expected;
  for (const std::string& prefix : c.probed) expected.push_back(prefix + kProbePath);
  std::vector<std::string> probed = probes.receivedPaths();
  std::sort(expected.begin(), expected.end());
  std::sort(probed.begin(), probed.end());
  EXPECT_EQ(probed, expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, DiscoverySourceTest,
                         ::testing::Values(SourceCase{.name = "quotedTxtRecordWithTrailingSlash",
                                                      .txtRecords = {"  \"{base}/txt/\"  "},
                                                      .probed = {"/txt"}},
                                           SourceCase{.name = "encryptedTxtRecord",
                                                      .txtRecords = {"{base}/a,{base}/b"},
                                                      .encryptRecords = true,
                                                      .probed = {"/a", "/b"}},
                                           SourceCase{
                                               .name = "jsonArrayWithANumberAndTwoTexts",
                                               .file = R"([1, "{base}/one", " {base}/two// "])",
                                               .probed = {"/one", "/two"}},
                                           SourceCase{.name = "twoOnOneLineAndOneOnTheNext",
                                                      .file = "{base}/a, {base}/b\r\n{base}/c\n",
                                                      .probed = {"/a", "/b", "/c"}},
                                           SourceCase{.name = "encryptedFile",
                                                      .file = "{base}/x\n{base}/y",
                                                      .encryptFile = true,
                                                      .probed = {"/x", "/y"}},
                                           SourceCase{.name = "sameAddressFromDnsFileAndFallback",
                                                      .txtRecords = {"\"{base}/same\""},
                                                      .file = "{base}/same/,{base}/other",
                                                      .fallback = " {base}/same/ ",
                                                      .probed = {"/same", "/other"}},
                                           SourceCase{.name = "plainTxtRecordIgnoredWithASecret",
                                                      .txtRecords = {"{base}/forged"},
                                                      .withSecret = true,
                                                      .probed = {}},
                                           SourceCase{.name = "plainFileIgnoredWithASecret",
                                                      .file = "{base}/forged",
                                                      .fallback = "{base}/fallback",
                                                      .withSecret = true,
                                                      .probed = {"/fallback"}},
                                           SourceCase{.name = "encryptedNoiseIsNoAddress",
                                                      .file = "not an address, {base}/real",
                                                      .encryptFile = true,
                                                      .probed = {"/real"}},
                                           SourceCase{.name = "fallbackOnly",
                                                      .fallback = "{base}/fallback",
                                                      .probed = {"/fallback"}}),
                         [](const auto& info) { return info.param.name; });

// The first four resolvers each fail to give an address in another way: an HTTP error, an empty
// answer, a body that is not JSON, and entries without a usable text. The fifth gives one, so the
// sixth must not be asked although it would give the same.
TEST_F(DiscoveryTest, ResolversAreTriedInOrderUntilOneGivesAddresses) {
  auto panel = startedPanel();
  LoopbackServer doh;
  doh.route("/r1", jsonReply(R"({"message":"down"})", 502));
  doh.route("/r2", ServedReply{.contentType = "application/dns-json",
                               .body = R"({"Status":0,"Answer":[]})"});
  doh.route("/r3", ServedReply{.contentType = "application/dns-json", .body = "not json"});
  // Three unusable entries: data that is a number, an entry that is no object, and one without
  // data. None may stop the move to the next resolver.
  doh.route("/r4", ServedReply{.contentType = "application/dns-json",
                               .body = R"({"Answer":[{"data":5},"x",{"type":16}]})"});
  doh.route("/r5", dohAnswer({"\"" + panel->siteAddress() + "\""}));
  doh.route("/r6", dohAnswer({"\"" + panel->siteAddress() + "\""}));
  for (const char* path : {"/r1", "/r2", "/r3", "/r4", "/r5", "/r6"}) {
    settings_.resolvers.push_back(doh.url(path));
  }
  // The blanks around the commas leave empty names that must be dropped. With one real name left,
  // each resolver sees at most one query.
  settings_.dnsApiList = std::string(" ,") + kDnsName + " , ";

  EXPECT_EQ(discover(), panel->siteAddress());
  // Compared without sorting, because the resolvers are asked one after another and their order is
  // what counts.
  EXPECT_EQ(doh.receivedPaths(), (std::vector<std::string>{"/r1", "/r2", "/r3", "/r4", "/r5"}));
  for (const ServedRequest& request : doh.received()) {
    // The whole map is compared, so an additional parameter fails as well as a missing one.
    EXPECT_EQ(request.query,
              (std::map<std::string, std::string>{{"name", kDnsName}, {"type", "TXT"}}));
    EXPECT_EQ(request.header("accept"), "application/dns-json");
  }
  EXPECT_EQ(ringLinesWith("[API] DNS TXT query: " + std::string(kDnsName)).size(), 1u);
  EXPECT_EQ(ringLinesWith("[API] DoH query failed (" + doh.url("/r1") + "): ").size(), 1u);
  EXPECT_EQ(ringLinesWith("[API] DNS TXT candidates: 1").size(), 1u);
}

// Whoever answers a resolver's address chooses the panel the token goes to,
// so a resolver must present a certificate that verifies, address or not.
TEST_F(DiscoveryTest, ResolverWithAnUnverifiedCertificateIsRefused) {
  auto panel = startedPanel();
  std::unique_ptr<GTlsCertificate, void (*)(gpointer)> certificate(
      testing_support::makeSelfSignedCertificate(), g_object_unref);
  LoopbackServer doh(certificate.get());
  doh.route("/dns-query", dohAnswer({"\"" + panel->siteAddress() + "\""}));
  settings_.resolvers = {doh.url("/dns-query")};
  settings_.dnsApiList = kDnsName;

  EXPECT_EQ(discover(), std::nullopt);
  EXPECT_TRUE(doh.received().empty());
  EXPECT_EQ(probesReceived(*panel), 0u);
  EXPECT_EQ(ringLinesWith("[API] DoH query failed (" + doh.url("/dns-query") + "): ").size(), 1u);
}

// What a probe makes of a 2xx answer.
struct ProbeCase {
  std::string name;
  ServedReply reply;
  bool activates;
  // Each case has keys of its own, because a value set by an earlier case could otherwise still be
  // found in remoteConfig.
  std::string configKey;  // set in remoteConfig on activation ("" for none)
  json configValue;
  std::string absentKey;  // never set in remoteConfig
  // Separates an answer that could not be read, which is logged as a failed probe, from one that
  // was read but holds no settings, which is not.
  bool logsFailure = false;
};

class DiscoveryProbeTest : public DiscoveryTest, public ::testing::WithParamInterface<ProbeCase> {};

// The server is the only candidate, so the result of the discovery is the verdict on this one
// answer.
TEST_P(DiscoveryProbeTest, JudgesTheAnswer) {
  const ProbeCase& c = GetParam();
  LoopbackServer panel;
  panel.route(kProbePath, c.reply);
  settings_.fallbackApi = panel.url();

  EXPECT_EQ(discover(), c.activates ? std::optional(panel.url()) : std::nullopt);
  // An empty key means that the case has nothing to check here; the null given as its value is
  // then not used.
  if (!c.configKey.empty()) EXPECT_EQ(remoteConfig(c.configKey), c.configValue);
  if (!c.absentKey.empty()) EXPECT_EQ(remoteConfig(c.absentKey), std::nullopt);
  EXPECT_EQ(ringLinesWith("[API] probe failed (" + panel.url() + "): ").size(),
            c.logsFailure ? 1u : 0u);
}

// With {"data":{"probe_inner":1},"probe_outer":2} the inner object is taken and probe_outer is
// dropped. With {"data":[1],"probe_list_data":3} data is no object, so the whole body is taken.
// The 202 answer carries a good object but is neither used nor logged as a failure, since only
// status 200 activates.
INSTANTIATE_TEST_SUITE_P(
    Answers, DiscoveryProbeTest,
    ::testing::Values(
        ProbeCase{"objectWithoutDataIsTheSettings", jsonReply(R"({"probe_whole":"w"})"), true,
                  "probe_whole", "w"},
        ProbeCase{"dataObjectIsTheSettings",
                  jsonReply(R"({"data":{"probe_inner":1},"probe_outer":2})"), true, "probe_inner",
                  1, "probe_outer"},
        ProbeCase{"dataThatIsNoObjectLeavesTheWhole",
                  jsonReply(R"({"data":[1],"probe_list_data":3})"), true, "probe_list_data", 3},
        ProbeCase{"jsonServedAsText",
                  ServedReply{.contentType = "text/plain", .body = R"({"data":{"probe_text":4}})"},
                  true, "probe_text", 4},
        ProbeCase{"bodyThatIsNotJson",
                  ServedReply{.contentType = "text/html", .body = "<html>maintenance</html>"},
                  false, "", nullptr, "", true},
        ProbeCase{"jsonThatIsNoObject", jsonReply(R"(["probe_array"])"), false, "", nullptr, ""},
        ProbeCase{"successOtherThan200", jsonReply(R"({"probe_accepted":1})", 202), false, "",
                  nullptr, "probe_accepted"}),
    [](const auto& info) { return info.param.name; });

struct EncryptionCase {
  std::string name;
  // Empty makes the panel answer in plain text.
  std::string panelPassphrase;
  bool clientEncrypts;
  bool activates;
};

class DiscoveryEncryptionTest : public DiscoveryTest,
                                public ::testing::WithParamInterface<EncryptionCase> {};

// The secret is set in every case, so apiEncrypt alone decides whether a probe body is decrypted.
// An encrypted body that is left as it is holds no settings, and its panel is not chosen.
TEST_P(DiscoveryEncryptionTest, ProbeBodiesAreDecryptedOnlyWhenEncrypting) {
  const EncryptionCase& c = GetParam();
  auto panel = startedPanel({.passphrase = c.panelPassphrase});
  settings_.fallbackApi = panel->siteAddress();
  settings_.panel.apiSecret = kSecret;
  settings_.panel.apiEncrypt = c.clientEncrypts;
  EXPECT_EQ(discover(), c.activates ? std::optional(panel->siteAddress()) : std::nullopt);
}

// The middle case has encryption on but a plain answer: it must be taken as it is and not rejected
// for failing to decrypt.
INSTANTIATE_TEST_SUITE_P(
    Modes, DiscoveryEncryptionTest,
    ::testing::Values(EncryptionCase{"encryptedAnswerDecrypted", kSecret, true, true},
                      EncryptionCase{"plainAnswerPassesThrough", "", true, true},
                      EncryptionCase{"encryptedAnswerWithoutEncryption", kSecret, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(DiscoveryTest, NoSourcesAndNoFallbackSendsNoRequest) {
  LoopbackServer doh;
  settings_.resolvers = {doh.url("/dns-query")};
  settings_.dnsApiList = " , ";
  Task<std::optional<std::string>> discovery = initApi(session_, settings_);
  // Finished without the loop running: it never waited for an answer.
  ASSERT_TRUE(discovery.done());
  EXPECT_EQ(testing_support::resultOf(discovery), std::nullopt);
  EXPECT_TRUE(ringLinesWith("[API]").empty());
  EXPECT_TRUE(doh.received().empty());
}

// 19 candidates that never answer and one that does, listed last: the one is
// chosen while all the others still wait, and the figure shows how long that
// took (the silent ones would only give up after 5 s).
TEST_F(DiscoveryTest, OneAnsweringAmongManySilentCandidatesWinsAtOnce) {
  // Each silent candidate needs a server of its own, so that addresses differ and requests can be
  // counted for each. They are held by pointer so that clear() below can end them all.
  std::vector<std::unique_ptr<LoopbackServer>> silent;
  std::vector<std::string> silentUrls;
  for (int i = 0; i < 19; ++i) {
    silent.push_back(std::make_unique<LoopbackServer>());
    silent.back()->route(kProbePath, ServedReply{.neverAnswers = true});
    // Copied because the log lines are searched by address after the servers are gone.
    silentUrls.push_back(silent.back()->url());
  }
  auto panel = startedPanel();
  std::string list;
  // Each address ends with a line break, so the panel's address appended below becomes the 20th
  // line.
  for (const std::string& url : silentUrls) list += url + "\n";
  LoopbackServer files;
  files.route("/panels.txt", textFile(list + panel->siteAddress()));
  settings_.ossApiList = files.url("/panels.txt");
  // Where the silent candidates' failures sit in the ring.
  const auto silentFailures = [&silentUrls] {
    // Holds positions in the order of silentUrls, not of the ring, and leaves out candidates
    // without a failure line. Position 0 is a valid find, hence the test for >= 0.
    std::vector<int> at;
    for (const std::string& url : silentUrls) {
      if (const int index = ringIndexOf("[API] probe failed (" + url + "): "); index >= 0) {
        at.push_back(index);
      }
    }
    return at;
  };

  const auto timedDiscovery = [this, &panel] {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(discover(), panel->siteAddress());
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started)
        .count();
  };
  // The answering candidate alone first, for comparison.
  const DiscoverySettings all = settings_;
  // Drops the file as a source, which leaves the panel as the only candidate.
  settings_ = DiscoverySettings{.fallbackApi = panel->siteAddress()};
  const auto alone = timedDiscovery();
  // The first run also logged an activation. Without clearing, the comparison of positions at the
  // end would find that older line.
  LogBuffer::instance().clear();
  settings_ = all;
  const auto amongSilent = timedDiscovery();
  // The times are only printed and have no limit, so a slow machine does not fail the test. The
  // empty list of failures below shows that nothing waited for the silent ones.
  std::cout << "[ FIGURE   ] discovery with the answering candidate alone: " << alone
            << " ms; listed after 19 silent ones: " << amongSilent << " ms\n";
  // Every silent candidate was really asked, so the win is not due to probing only a part of the
  // list.
  for (const auto& server : silent) EXPECT_EQ(server->received().size(), 1u);
  EXPECT_TRUE(silentFailures().empty());

  // The silent probes end as soon as their servers go away, after the
  // activation.
  silent.clear();
  // Failures are only handled while the loop runs, so it has to be pumped until all 19 lines are
  // there. That also makes sure the list is not empty when its smallest position is read.
  ASSERT_TRUE(testing_support::pumpUntil([&] { return silentFailures().size() == 19; }));
  const std::vector<int> failures = silentFailures();
  EXPECT_LT(ringIndexOf("[API] activated"), *std::min_element(failures.begin(), failures.end()));
}

}  // namespace
}  // namespace app
