// The stand-in core run as the client runs it: a child process given the
// client's configuration document, steered by signals and its Clash API, and
// relaying real traffic on its mixed inbound. Every peer is on 127.0.0.1.
#include <fcntl.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "tests/support/loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/silent_tcp_server.h"
#include "tests/support/task_result.h"
#include "tests/tools/demo_panel_fixture.h"
#include "tests/tools/standin_core_harness.h"

namespace standin_core {
namespace {

using namespace std::chrono_literals;
using demo_panel::PrintTo;
using nlohmann::json;
using nlohmann::ordered_json;
using testing_support::ChildProcess;
using testing_support::LoopbackServer;

// The client counts a core as started when it is still running 1 second
// after launch: a core that refuses its start must be gone well before.
constexpr auto kStartCheck = 1s;

// Common fixture: a test edits `document`, calls start(), then talks to the core through `api` or
// the mixed port. Members depend on their order. The document is built from `ports` and
// `workspace`, and `api` needs the Clash API port, so those come first; `core` comes last and so
// is destroyed first, while the workspace directory still exists. Each test gets a fresh fixture,
// hence its own directory and ports.
class StandinCoreTest : public ::testing::Test {
 public:
  // Writes `document` and starts the core; fails the test unless its Clash
  // API answers.
  void start(const std::map<std::string, std::string>& environment = {}) {
    // The document is written at the moment of the call, so changes a test makes to `document`
    // must come before start(). Later ones reach the core only by another writeConfig() and a
    // hangup.
    workspace.writeConfig(document);
    core = launchCore(workspace, environment);
    // Polling GET /configs for a 200 works here only when no secret is set, because `api` sends
    // none. On failure the core's own output becomes the test message.
    ASSERT_TRUE(api.waitUntilAnswering()) << core->output();
  }

  // Expects status 200 but goes on to parse whatever came. With exceptions switched off, a body
  // that is not JSON yields a discarded value instead of a throw from the parser.
  json getJson(const std::string& path) {
    const auto reply = api.get(path);
    EXPECT_EQ(reply.status, 200u) << path << ": " << reply.body;
    return json::parse(reply.body, nullptr, false);
  }

  // Finds an outbound by tag and returns a reference into the document's array, so that tests can
  // edit it in place. The reference is good only until outbounds are added or removed. An unknown
  // tag throws, which stops a misspelt test case from passing by accident.
  ordered_json& outbound(const std::string& tag) {
    for (ordered_json& o : document["outbounds"]) {
      if (o["tag"] == tag) return o;
    }
    throw std::logic_error("no outbound " + tag);
  }

  // Constructed first, since the document below refers to files in this directory.
  CoreWorkspace workspace;
  CorePorts ports = freeCorePorts();
  ordered_json document = clientDocument(ports, workspace);
  ClashApiClient api{ports.clashApi};
  // Null until a test launches a core. Assigning a second launch replaces the first child object.
  std::unique_ptr<ChildProcess> core;
};

// --- Command line ---------------------------------------------------------

struct CommandLineCase {
  // Becomes the suffix of the generated test name, so it must be unique within its list and made
  // of characters GoogleTest accepts there: letters and digits, no spaces or dashes.
  const char* name;
  // The complete argument list after the program name; it replaces the default "run -c" and
  // document path instead of adding to it.
  std::vector<std::string> arguments;
};

// Adds only the parameter to the common fixture; the test launches the core itself, because
// start() would insist on an answering API.
class StandinCoreCommandLineTest : public StandinCoreTest,
                                   public ::testing::WithParamInterface<CommandLineCase> {};

// A valid document is in place before the launch, so the arguments are what the core has to object
// to. The core must end by itself with status 1 and print its usage text.
TEST_P(StandinCoreCommandLineTest, AnythingButRunDashCIsAUsageError) {
  workspace.writeConfig(document);
  core = launchCore(workspace, {}, GetParam().arguments);
  ASSERT_TRUE(waitForExit(*core)) << "still running";
  EXPECT_EQ(core->exitStatus(), 1);
  EXPECT_NE(core->output().find("Usage: "), std::string::npos) << core->output();
}

// The cases go from too few arguments through a wrong command and a wrong flag to one too many.
// "-C" shows that the flag's case matters, and "ExtraArgument" that a correct beginning is not
// enough.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StandinCoreCommandLineTest,
    ::testing::Values(CommandLineCase{"None", {}}, CommandLineCase{"RunOnly", {"run"}},
                      CommandLineCase{"NoFile", {"run", "-c"}},
                      CommandLineCase{"OtherCommand", {"check", "-c", "config.json"}},
                      CommandLineCase{"OtherFlag", {"run", "-C", "config.json"}},
                      CommandLineCase{"ExtraArgument", {"run", "-c", "config.json", "-D"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Configuration check ---------------------------------------------------

struct RefusedDocument {
  // Used as the test name's suffix, under the same limits as in the command line cases.
  const char* name;
  // Spoils the fixture's document (or its files, or takes a port).
  std::function<void(class StandinCoreRefusalTest&)> spoil;
  // Part of the one error line the core must end with.
  std::string errorPart;
};

// Holds what a spoiling function sets up outside the document. A taken port or a locked file must
// stay taken while the core tries to start, so these live in the fixture and not in the function
// that makes them.
class StandinCoreRefusalTest : public StandinCoreTest,
                               public ::testing::WithParamInterface<RefusedDocument> {
 public:
  // Closing the descriptor also drops the flock held through it. The check is for >= 0 because 0
  // is a valid descriptor and -1 means no file was opened.
  ~StandinCoreRefusalTest() override {
    if (lockedCache >= 0) close(lockedCache);
  }

  std::optional<std::string> documentText;  // written instead of the document
  // Keeps its port bound until the fixture goes, which is after the core has exited.
  std::unique_ptr<testing_support::SilentTcpServer> portTaker;
  int lockedCache = -1;
};

// Spoils one thing in an otherwise working setup, then expects a quick exit with status 1 and a
// single error line that names the cause.
TEST_P(StandinCoreRefusalTest, ExitsBeforeTheStartCheckWithOneErrorLine) {
  GetParam().spoil(*this);
  // Raw text is needed for input that a JSON object cannot represent, such as the cut-off document
  // of "NotJson". It is chosen when the optional is set, even if the text were empty.
  documentText ? workspace.writeConfigText(*documentText) : workspace.writeConfig(document);
  // Taken before the launch, so the time to create the process counts too, as it does for a client
  // that starts its clock at launch.
  const auto launched = std::chrono::steady_clock::now();
  core = launchCore(workspace);
  ASSERT_TRUE(waitForExit(*core)) << "still running";
  // waitForExit() allows 10 seconds, so a slow refusal gets past it and is caught here: an exit
  // after 1.2 s would satisfy the wait but fail this check.
  EXPECT_LT(std::chrono::steady_clock::now() - launched, kStartCheck);
  EXPECT_EQ(core->exitStatus(), 1);
  const std::string line = lastLine(core->output());
  // Comparing the whole output with its last line plus a newline proves that nothing else was
  // printed, neither a log line before it nor a blank one after it.
  EXPECT_EQ(core->output(), line + "\n");
  EXPECT_TRUE(line.starts_with("FATAL[")) << line;
  EXPECT_NE(line.find(GetParam().errorPart), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, StandinCoreRefusalTest,
    ::testing::Values(
        RefusedDocument{"NotJson", [](auto& t) { t.documentText = R"({"inbounds": [)"; },
                        "decode config at"},
        RefusedDocument{"UnknownSection",
                        [](auto& t) { t.document["experimentals"] = ordered_json::object(); },
                        "unknown field \"experimentals\""},
        RefusedDocument{"NoInbounds", [](auto& t) { t.document.erase("inbounds"); },
                        "missing inbounds"},
        RefusedDocument{
            "NoMixedInbound",
            [](auto& t) {
              // The outer braces make an array with one object in it. The section is therefore
              // present and not empty, which sets this case apart from "NoInbounds", where the key
              // itself is gone.
              t.document["inbounds"] = ordered_json::array({{{"type", "tun"}, {"tag", "tun-in"}}});
            },
            "no mixed inbound"},
        RefusedDocument{
            "DuplicateOutboundTag",
            [](auto& t) {
              // Appends a second outbound under a node's tag. Its type differs from the node's, so
              // the clash is about the tag alone.
              t.document["outbounds"].push_back({{"type", "direct"}, {"tag", kHongKongNode}});
            },
            std::string("duplicate outbound tag: ") + kHongKongNode},
        RefusedDocument{"OutboundWithoutTag", [](auto& t) { t.outbound("block").erase("tag"); },
                        "missing tag"},
        RefusedDocument{"UnknownOutboundType",
                        [](auto& t) { t.outbound("block")["type"] = "wireguard-x"; },
                        "unknown outbound type: wireguard-x"},
        RefusedDocument{"NodeWithoutServerPort",
                        [](auto& t) { t.outbound(kSlashNode).erase("server_port"); },
                        "missing server_port"},
        RefusedDocument{"SelectorNamesUnknownOutbound",
                        [](auto& t) { t.outbound(kSelector)["outbounds"].push_back("🇺🇸 美国 09"); },
                        "outbound not found: 🇺🇸 美国 09"},
        RefusedDocument{"AutoGroupNamesUnknownOutbound",
                        [](auto& t) { t.outbound(kAutoGroup)["outbounds"].push_back("gone"); },
                        "outbound not found: gone"},
        RefusedDocument{"ChainDetourUnknown",
                        [](auto& t) {
                          // Gives the new outbound a type, tag, server and port, so that the
                          // unknown detour is what is left to refuse.
                          t.document["outbounds"].push_back({{"type", "socks"},
                                                             {"tag", "家宽"},
                                                             {"server", "127.0.0.1"},
                                                             {"server_port", 1080},
                                                             {"version", "5"},
                                                             {"detour", "nowhere"}});
                        },
                        "detour outbound not found: nowhere"},
        RefusedDocument{"RouteFinalUnknown", [](auto& t) { t.document["route"]["final"] = "代理"; },
                        "default outbound not found: 代理"},
        RefusedDocument{"RouteRuleOutboundUnknown",
                        [](auto& t) { t.document["route"]["rules"][0]["outbound"] = "proxy"; },
                        "route rule[0]: outbound not found: proxy"},
        RefusedDocument{"RouteRuleRuleSetUnknown",
                        [](auto& t) { t.document["route"]["rules"][2]["rule_set"] = "geosite-us"; },
                        "rule-set not found: geosite-us"},
        RefusedDocument{"DnsRuleServerUnknown",
                        [](auto& t) { t.document["dns"]["rules"][0]["server"] = "dns-remote"; },
                        "dns rule[0]: server not found: dns-remote"},
        RefusedDocument{
            "DnsResolverUnknown",
            [](auto& t) { t.document["dns"]["servers"][2]["domain_resolver"] = "dns-nowhere"; },
            "domain resolver not found: dns-nowhere"},
        RefusedDocument{
            "DnsGroupMemberUnknown",
            [](auto& t) { t.document["dns"]["servers"][0]["servers"].push_back("dns-dot-ten"); },
            "server not found: dns-dot-ten"},
        RefusedDocument{"RuleSetWithoutFormat",
                        [](auto& t) { t.document["route"]["rule_set"][1].erase("format"); },
                        "missing format"},
        RefusedDocument{"RuleSetFileMissing",
                        [](auto& t) { g_unlink(t.workspace.path("geoip-cn.srs").c_str()); },
                        "initialize rule-set[geoip-cn]"},
        RefusedDocument{"MixedPortTaken",
                        [](auto& t) {
                          // The server picks its own port and the document is then pointed at it.
                          // This avoids having to bind the port that the fixture chose earlier.
                          t.portTaker = std::make_unique<testing_support::SilentTcpServer>();
                          t.document["inbounds"][0]["listen_port"] = t.portTaker->port();
                        },
                        "start inbound/mixed: listen tcp 127.0.0.1:"},
        RefusedDocument{"ClashApiPortTaken",
                        [](auto& t) {
                          // The same approach for the Clash API, whose address is one "host:port"
                          // string and not a number, so the port is joined on as text.
                          t.portTaker = std::make_unique<testing_support::SilentTcpServer>();
                          t.document["experimental"]["clash_api"]["external_controller"] =
                              "127.0.0.1:" + std::to_string(t.portTaker->port());
                        },
                        "external controller listen error"},
        RefusedDocument{"CacheFileLocked",
                        [](auto& t) {
                          // Creates the cache file before the core has run and keeps the
                          // descriptor in the fixture. An flock belongs to the open file, so the
                          // core, opening the file for itself, meets the lock as another process's
                          // would be met.
                          t.lockedCache =
                              open(t.workspace.path("cache.db").c_str(), O_RDWR | O_CREAT, 0600);
                          // LOCK_NB makes a failed lock show up at once instead of blocking the
                          // test.
                          ASSERT_EQ(flock(t.lockedCache, LOCK_EX | LOCK_NB), 0);
                        },
                        "initialize cache-file: timeout"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandinCoreTest, TunInboundIsAcceptedBesideTheMixedOne) {
  const ordered_json tun = {{"type", "tun"},
                            {"tag", "tun-in"},
                            {"address", {"172.19.0.1/30"}},
                            {"auto_route", true},
                            {"stack", "mixed"}};
  // The TUN entry goes in front, which moves the mixed inbound from index 0 to 1. A core that took
  // the first inbound for the mixed one would fail here.
  document["inbounds"].insert(document["inbounds"].begin(), tun);
  start();
  EXPECT_NE(core->output().find("TUN"), std::string::npos) << core->output();
}

// --- Cache file ------------------------------------------------------------

TEST_F(StandinCoreTest, SecondCoreOnTheSameCacheFailsUntilTheCacheIsCleared) {
  // The first core keeps running through the whole test; the second is blocked by it and later
  // started beside it.
  start();
  // Another document on other ports, same support directory.
  CoreWorkspace otherPorts;
  const CorePorts second = freeCorePorts();
  // The copy still names the cache file in the first workspace; only the two ports are changed
  // below. With its own ports, the second core has just the cache left to collide on.
  ordered_json secondDocument = document;
  secondDocument["inbounds"][0]["listen_port"] = second.mixed;
  secondDocument["experimental"]["clash_api"]["external_controller"] =
      "127.0.0.1:" + std::to_string(second.clashApi);
  otherPorts.writeConfig(secondDocument);
  auto blocked = launchCore(otherPorts);
  ASSERT_TRUE(waitForExit(*blocked));
  // The refused start must leave the running core alone.
  EXPECT_EQ(core->exited(), false);
  EXPECT_EQ(blocked->exitStatus(), 1);
  EXPECT_NE(lastLine(blocked->output()).find("cache"), std::string::npos) << blocked->output();

  // The client's recovery: delete the cache file and start again.
  ASSERT_EQ(g_unlink(workspace.path("cache.db").c_str()), 0);
  // The document is unchanged since the blocked attempt, so a start that works now is due to the
  // deleted file.
  auto retried = launchCore(otherPorts);
  EXPECT_TRUE(ClashApiClient(second.clashApi).waitUntilAnswering()) << retried->output();
}

// --- Clash API ---------------------------------------------------------------

TEST_F(StandinCoreTest, ConfigsReportAndChangeTheMode) {
  start();
  json configs = getJson("/configs");
  EXPECT_EQ(configs["mode"], "rule");
  // JSON arrays compare by order as well, so "rule" has to come first. Two plain strings in braces
  // make an array here, not a key and its value.
  EXPECT_EQ(configs["mode-list"], json({"rule", "global"}));
  EXPECT_EQ(configs["mixed-port"], ports.mixed);

  EXPECT_EQ(api.send("PATCH", "/configs", R"({"mode": "global"})").status, 204u);
  EXPECT_EQ(getJson("/configs")["mode"], "global");
  // Modes are matched regardless of case, as a Clash core does.
  EXPECT_EQ(api.send("PATCH", "/configs", R"({"mode": "Rule"})").status, 204u);
  EXPECT_EQ(getJson("/configs")["mode"], "rule");

  // One unknown mode, one value of the wrong type and one body that is not JSON. The last would
  // switch to "global" if it were read as a form, which the check after the loop would reveal.
  for (const char* refused : {R"({"mode": "direct"})", R"({"mode": 1})", "mode=global"}) {
    EXPECT_EQ(api.send("PATCH", "/configs", refused).status, 400u) << refused;
  }
  EXPECT_EQ(getJson("/configs")["mode"], "rule");
}

TEST_F(StandinCoreTest, SelectorStartsOnItsFirstMemberAndSwitches) {
  start();
  // Encoded once for the /group/ and /proxies/ paths. In JSON bodies and replies the tag stays
  // plain text.
  const std::string selector = pathSegment(kSelector);
  EXPECT_EQ(getJson("/group/" + selector)["now"], kAutoGroup);

  // The tag's "/" and space travel encoded.
  const auto put = api.send("PUT", "/proxies/" + selector, json{{"name", kSlashNode}}.dump());
  EXPECT_EQ(put.status, 204u) << put.body;
  const json group = getJson("/group/" + selector);
  EXPECT_EQ(group["now"], kSlashNode);
  // The members are expected in the order of the document, with the automatic group first; that is
  // why it was the initial choice above.
  EXPECT_EQ(group["all"], json({kAutoGroup, kHongKongNode, kSlashNode}));
  const json proxy = getJson("/proxies/" + selector);
  EXPECT_EQ(proxy["now"], kSlashNode);
  EXPECT_EQ(proxy["type"], "Selector");
  EXPECT_TRUE(proxy["history"].is_array());
  // The automatic group reports its first member.
  EXPECT_EQ(getJson("/group/" + pathSegment(kAutoGroup))["now"], kHongKongNode);
}

// Sends changes that must be turned down, checks that each reply carries a "message", and finally
// that the selector has not moved.
TEST_F(StandinCoreTest, SwitchRefusals) {
  start();
  struct Refusal {
    std::string group;
    std::string body;
    unsigned status;
  };
  // A group that does not exist gives 404; problems with the body, the member or the kind of group
  // give 400. "direct" is a real outbound, so its refusal rests on membership and not on the name
  // being unknown.
  const std::vector<Refusal> refusals{
      {kSelector, json{{"name", "🇺🇸 美国 09"}}.dump(), 400},
      {kSelector, json{{"name", "direct"}}.dump(), 400},  // not a member
      {kSelector, R"({"node": "a"})", 400},
      {kSelector, "not json", 400},
      {"不存在", json{{"name", kHongKongNode}}.dump(), 404},
      {kAutoGroup, json{{"name", kSlashNode}}.dump(), 400},  // not a selector
  };
  for (const Refusal& r : refusals) {
    const auto reply = api.send("PUT", "/proxies/" + pathSegment(r.group), r.body);
    EXPECT_EQ(reply.status, r.status) << r.group << " " << r.body;
    // A reply that is not JSON parses to a discarded value, for which contains() is false. The
    // check then fails with the body shown and does not throw.
    EXPECT_TRUE(json::parse(reply.body, nullptr, false).contains("message")) << reply.body;
  }
  EXPECT_EQ(getJson("/group/" + pathSegment(kSelector))["now"], kAutoGroup);
  // "direct" exists as an outbound but is no group, so the /group/ path does not know it.
  EXPECT_EQ(api.get("/group/direct").status, 404u);
  EXPECT_EQ(api.get("/proxies/" + pathSegment("不存在")).status, 404u);
}

TEST_F(StandinCoreTest, DelayIsMeasuredAndKeptInTheHistory) {
  LoopbackServer site;
  site.route("/generate_204", testing_support::ServedReply{.status = 204});
  // Answers after 2 s, well past the 300 ms limit used with it below, so that test has to end by
  // timeout.
  site.route("/slow", testing_support::ServedReply{.status = 204, .delay = 2s});
  start();
  const std::string node = "/proxies/" + pathSegment(kSlashNode);
  const auto delayPath = [&](const std::string& url, int timeoutMs) {
    gchar* escaped = g_uri_escape_string(url.c_str(), nullptr, FALSE);
    const std::string path =
        node + "/delay?timeout=" + std::to_string(timeoutMs) + "&url=" + escaped;
    g_free(escaped);
    return path;
  };

  const json measured = getJson(delayPath(site.url("/generate_204"), 2000));
  ASSERT_TRUE(measured["delay"].is_number_integer()) << measured;
  // Must be above 0 even for a very fast local answer, because 0 is what the history records for a
  // failed test.
  EXPECT_GT(measured["delay"].get<int>(), 0);
  // Exactly one request reached the site: a measurement neither repeats the fetch nor asks for
  // another path.
  EXPECT_EQ(site.receivedPaths(), std::vector<std::string>{"/generate_204"});
  json history = getJson(node)["history"];
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.back()["delay"], measured["delay"]);
  EXPECT_TRUE(history.back()["time"].is_string());

  // The two failures have different statuses: 504 when the time runs out and 503 when the
  // connection is refused.
  const auto timedOut = api.get(delayPath(site.url("/slow"), 300));
  EXPECT_EQ(timedOut.status, 504u) << timedOut.body;
  const auto refused = api.get(delayPath(
      "http://127.0.0.1:" + std::to_string(testing_support::refusingLoopbackPort()) + "/", 2000));
  EXPECT_EQ(refused.status, 503u) << refused.body;
  // Failed tests are kept as 0, so the client shows no latency for the node.
  history = getJson(node)["history"];
  // One successful and two failed measurements make three entries, the newest last.
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history.back()["delay"], 0);

  // Missing and non-numeric timeouts are both bad requests. The last request has a usable timeout
  // and names an unknown node, so its 404 comes from the name.
  EXPECT_EQ(api.get(node + "/delay?url=" + site.url("/generate_204")).status, 400u);
  EXPECT_EQ(api.get(node + "/delay?timeout=abc&url=x").status, 400u);
  EXPECT_EQ(api.get("/proxies/nobody/delay?timeout=100&url=x").status, 404u);
}

TEST_F(StandinCoreTest, SecretIsRequiredOnEveryRequestWhenSet) {
  document["experimental"]["clash_api"]["secret"] = "s3cret-for-tests";
  // Launched by hand because start() polls with `api`, which has no secret and would get 401 until
  // its patience ran out. `authorized` does the waiting instead, and `api` stays free for requests
  // whose headers the test decides.
  workspace.writeConfig(document);
  core = launchCore(workspace);
  ClashApiClient authorized(ports.clashApi, "s3cret-for-tests");
  ASSERT_TRUE(authorized.waitUntilAnswering()) << core->output();

  struct Attempt {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
    unsigned status;
  };
  // The "wrong" token is the secret without its last character, so a comparison of prefixes would
  // let it in. "no scheme" has the right token but lacks the "Bearer " in front.
  const std::vector<Attempt> attempts{
      {"none", {}, 401},
      {"wrong", {{"Authorization", "Bearer s3cret-for-test"}}, 401},
      {"no scheme", {{"Authorization", "s3cret-for-tests"}}, 401},
      {"right", {{"Authorization", "Bearer s3cret-for-tests"}}, 200},
  };
  for (const Attempt& attempt : attempts) {
    EXPECT_EQ(api.send("GET", "/configs", "", attempt.headers).status, attempt.status)
        << attempt.name;
    EXPECT_EQ(api.send("GET", "/group/" + pathSegment(kSelector), "", attempt.headers).status,
              attempt.status)
        << attempt.name;
  }
  // A token in the query is for the WebSocket only.
  EXPECT_EQ(api.get("/configs?token=s3cret-for-tests").status, 401u);
  // Requests that change something are covered as well as those that read.
  EXPECT_EQ(api.send("PUT", "/proxies/" + pathSegment(kSelector), json{{"name", kSlashNode}}.dump())
                .status,
            401u);
  EXPECT_EQ(authorized.get("/group/" + pathSegment(kSelector)).status, 200u);

  const std::string traffic = "ws://127.0.0.1:" + std::to_string(ports.clashApi) + "/traffic";
  struct SocketAttempt {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    bool opens;
  };
  // The WebSocket accepts the secret either in the query or in the header. Without it the
  // handshake must be refused with 401.
  const std::vector<SocketAttempt> socketAttempts{
      {traffic, {}, false},
      {traffic + "?token=wrong", {}, false},
      {traffic + "?token=s3cret-for-tests", {}, true},
      {traffic, {{"Authorization", "Bearer s3cret-for-tests"}}, true},
  };
  for (const SocketAttempt& attempt : socketAttempts) {
    // Reset for each attempt, so a status from an earlier handshake cannot be mistaken for this
    // one's.
    unsigned status = 0;
    const auto stream = TrafficStream::open(attempt.url, &status, attempt.headers);
    EXPECT_EQ(stream != nullptr, attempt.opens) << attempt.url;
    if (!attempt.opens) EXPECT_EQ(status, 401u) << attempt.url;
  }
}

TEST_F(StandinCoreTest, ClashApiHoldsRequestsForTheStartDelay) {
  workspace.writeConfig(document);
  core = launchCore(workspace, {{"STANDIN_CORE_START_DELAY_MS", "1500"}});
  // The inbound and the Clash API are bound together, before the delay.
  ASSERT_TRUE(waitUntilListening(ports.mixed)) << core->output();
  // A separate session and task let the request stay pending while the test watches it; api.get()
  // would not return before the answer.
  SoupSession* session = directSession();
  app::Task<testing_support::HttpReply> early =
      testing_support::httpFetch(session, {.url = api.url("/configs")});
  // The wait is well under the 1500 ms delay, which leaves room for the time already spent on
  // launching and on polling the port. An answer in this window means the delay was not kept.
  testing_support::pumpFor(600ms);
  EXPECT_FALSE(early.done()) << "answered before the start delay";
  ASSERT_TRUE(testing_support::pumpUntil([&] { return early.done(); }));
  EXPECT_EQ(testing_support::resultOf(early).status, 200u);
  // Released only after the task has finished, since the request runs on this session.
  g_object_unref(session);
}

// --- Mixed inbound -----------------------------------------------------------

enum class ProxyWay { kHttpProxy, kHttpTunnel, kSocks5 };

// One way through the mixed inbound; the relay test runs once for each.
struct RelayCase {
  const char* name;
  ProxyWay way;
};

class StandinCoreRelayTest : public StandinCoreTest,
                             public ::testing::WithParamInterface<RelayCase> {
 protected:
  // The page's body through the mixed inbound, or its status when not 200.
  std::string fetchPage(const LoopbackServer& site, const std::string& path) {
    // The tunnel helper takes a port and a path because it speaks to the site itself once the
    // tunnel is open. The other two ways hand a full URL to libsoup.
    if (GetParam().way == ProxyWay::kHttpTunnel) {
      const auto reply = fetchThroughTunnel(ports.mixed, site.port(), path);
      // Failures come back as text, such as "no answer" or "status 502", so comparing the result
      // with the page also tells what went wrong.
      if (!reply) return "no answer";
      return reply->status == 200 ? reply->body : "status " + std::to_string(reply->status);
    }
    const auto reply = fetchThroughProxy(GetParam().way == ProxyWay::kSocks5 ? "socks5" : "http",
                                         ports.mixed, site.url(path));
    if (!reply) return "no answer";
    return reply->status == 200 ? reply->body : "status " + std::to_string(reply->status);
  }
};

std::string pageOf(std::size_t size) {
  std::string page;
  for (std::size_t i = 0; page.size() < size; ++i) page += "line " + std::to_string(i) + " 节点\n";
  page.resize(size);
  return page;
}

TEST_P(StandinCoreRelayTest, FetchesAPageFromALoopbackSite) {
  LoopbackServer site;
  // 307200 bytes, far more than a relay can be expected to move in one read, so it has to carry on
  // until the page is complete.
  const std::string page = pageOf(300 * 1024);
  site.route("/page", testing_support::ServedReply{.contentType = "text/plain", .body = page});
  site.route("/second", testing_support::ServedReply{.contentType = "text/plain", .body = "2"});
  start();
  EXPECT_EQ(fetchPage(site, "/page"), page);
  // A second request to the same site (the client reuses its session).
  EXPECT_EQ(fetchPage(site, "/second"), "2");
  // Two fetches give two requests at the site, so nothing was repeated or answered on the site's
  // behalf.
  ASSERT_EQ(site.received().size(), 2u);
  EXPECT_EQ(site.received()[0].path, "/page");
}

INSTANTIATE_TEST_SUITE_P(Ways, StandinCoreRelayTest,
                         ::testing::Values(RelayCase{"HttpProxy", ProxyWay::kHttpProxy},
                                           RelayCase{"HttpTunnel", ProxyWay::kHttpTunnel},
                                           RelayCase{"Socks5", ProxyWay::kSocks5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandinCoreTest, ProxyRequestToAClosedPortGetsBadGateway) {
  start();
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(testing_support::refusingLoopbackPort()) + "/";
  const auto reply = fetchThroughProxy("http", ports.mixed, closed);
  // The core has to answer with a status of its own; just dropping the client's connection would
  // leave no reply.
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 502u);
}

TEST_F(StandinCoreTest, TrafficReportsTheRelayedBytesOfEachSecond) {
  LoopbackServer site;
  const std::string page = pageOf(200 * 1024);
  site.route("/page", testing_support::ServedReply{.contentType = "text/plain", .body = page});
  start();
  unsigned status = 0;
  const auto stream = TrafficStream::open(api.url("/traffic").replace(0, 4, "ws"), &status);
  ASSERT_NE(stream, nullptr) << status;

  const auto reply = fetchThroughProxy("http", ports.mixed, site.url("/page"));
  ASSERT_TRUE(reply.has_value());
  ASSERT_EQ(reply->body.size(), page.size());
  std::uint64_t up = 0;
  std::uint64_t down = 0;
  std::size_t counted = 0;
  // Runs again on each turn of the wait; `counted` remembers how far it got, so a frame is added
  // once. The page may spread over several frames, for example 150000 and then 54800 bytes for its
  // 204800. The test is for at least the page size, which leaves room for response headers in the
  // count.
  const auto sum = [&] {
    for (; counted < stream->frames().size(); ++counted) {
      const json& frame = stream->frames()[counted];
      up += frame.value("up", 0ull);
      down += frame.value("down", 0ull);
    }
    return down >= page.size();
  };
  ASSERT_TRUE(testing_support::pumpUntil(sum, 5s)) << "up " << up << ", down " << down;
  EXPECT_GT(up, 0u);
  // Each frame carries one second's bytes, not a running total: once the
  // transfer is over, the next frame is empty.
  const std::size_t seen = stream->frames().size();
  // Waits for two frames beyond those seen, since the first may still carry the tail of the
  // transfer. With 3 seen, it goes on until there are 5 and then looks at the last.
  ASSERT_TRUE(testing_support::pumpUntil([&] { return stream->frames().size() > seen + 1; }, 5s));
  EXPECT_EQ(stream->frames().back(), json({{"up", 0}, {"down", 0}}));
}

// --- Signals -------------------------------------------------------------------

TEST_F(StandinCoreTest, HangupAppliesTheChangedDocumentAndKeepsTheSelection) {
  start();
  // Moves the selector off its default. If the reload reset it, the automatic group would show up
  // again below.
  ASSERT_EQ(api.send("PUT", "/proxies/" + pathSegment(kSelector), json{{"name", kSlashNode}}.dump())
                .status,
            204u);
  // The node is appended before outbound() is called, because growing the array can invalidate
  // references into it.
  document["outbounds"].push_back({{"type", "vless"},
                                   {"tag", "🇯🇵 日本 02"},
                                   {"server", "127.0.0.1"},
                                   {"server_port", 20003},
                                   {"uuid", "demo-credential"}});
  outbound(kSelector)["outbounds"].push_back("🇯🇵 日本 02");
  // The file must be complete before the signal goes out, as the core reads the same path again
  // when it is hung up on.
  workspace.writeConfig(document);
  core->sendSignal(SIGHUP);
  // The signal is handled at some later moment, so the test polls until the selector has its three
  // old members and the new one. getJson() expects 200 each time, so the API has to keep answering
  // during the reload.
  const auto hasNewNode = [&] {
    const json group = getJson("/group/" + pathSegment(kSelector));
    return group["all"].size() == 4;
  };
  ASSERT_TRUE(testing_support::pumpUntil(hasNewNode, 5s));
  EXPECT_EQ(getJson("/group/" + pathSegment(kSelector))["now"], kSlashNode);
  // The new node can be selected too, not just listed.
  EXPECT_EQ(
      api.send("PUT", "/proxies/" + pathSegment(kSelector), json{{"name", "🇯🇵 日本 02"}}.dump())
          .status,
      204u);
}

TEST_F(StandinCoreTest, HangupWithABadDocumentKeepsTheOldOne) {
  start();
  outbound(kSelector)["outbounds"].push_back("missing node");
  workspace.writeConfig(document);
  core->sendSignal(SIGHUP);
  // Waiting for the error line shows that the reload was really tried. Without it, the checks
  // below could pass simply because the signal had not been handled yet.
  ASSERT_TRUE(testing_support::pumpUntil(
      [&] { return core->output().find("ERROR[") != std::string::npos; }, 5s))
      << core->output();
  EXPECT_NE(lastLine(core->output()).find("outbound not found: missing node"), std::string::npos)
      << core->output();
  EXPECT_FALSE(core->exited());
  // Still the three original members: a refused document is not applied in part.
  EXPECT_EQ(getJson("/group/" + pathSegment(kSelector))["all"].size(), 3u);
}

struct StopCase {
  const char* name;
  int signal;
};

class StandinCoreStopTest : public StandinCoreTest,
                            public ::testing::WithParamInterface<StopCase> {};

// Runs once for each signal and expects the same orderly end from both.
TEST_P(StandinCoreStopTest, StopsCleanly) {
  start();
  // An open traffic stream and relayed connection do not hold the exit up.
  unsigned status = 0;
  // Held until the end of the test, so the connection is still open on this side when the signal
  // arrives.
  const auto stream = TrafficStream::open(api.url("/traffic").replace(0, 4, "ws"), &status);
  ASSERT_NE(stream, nullptr);
  core->sendSignal(GetParam().signal);
  ASSERT_TRUE(waitForExit(*core, 3s));
  // Tells an orderly exit from a death by the signal's default action, which would also end the
  // process but leave no exit status of its own.
  EXPECT_FALSE(core->signaled());
  EXPECT_EQ(core->exitStatus(), 0) << core->output();
}

INSTANTIATE_TEST_SUITE_P(Signals, StandinCoreStopTest,
                         ::testing::Values(StopCase{"Interrupt", SIGINT},
                                           StopCase{"Terminate", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Test switches -------------------------------------------------------------

TEST_F(StandinCoreTest, IgnoringInterruptSurvivesItButNotTerminate) {
  start({{"STANDIN_CORE_IGNORE_SIGINT", "1"}});
  core->sendSignal(SIGINT);
  // Gives a core that wrongly obeys the interrupt time to exit before it is checked.
  testing_support::pumpFor(500ms);
  EXPECT_FALSE(core->exited());
  // Being alive is not enough; the core must go on serving after the ignored signal.
  EXPECT_EQ(api.get("/configs").status, 200u);
  core->sendSignal(SIGTERM);
  ASSERT_TRUE(waitForExit(*core, 3s));
  EXPECT_EQ(core->exitStatus(), 0);
}

TEST_F(StandinCoreTest, FailSwitchPrintsItsLineAndExits) {
  const std::string line = "FATAL[0000] start service: initialize cache-file: timeout";
  // The document is valid, so the failure comes from the switch and not from the configuration
  // check.
  workspace.writeConfig(document);
  core = launchCore(workspace, {{"STANDIN_CORE_FAIL", line}});
  ASSERT_TRUE(waitForExit(*core));
  EXPECT_EQ(core->exitStatus(), 1);
  EXPECT_EQ(lastLine(core->output()), line);
}

TEST_F(StandinCoreTest, FailOnceSwitchFailsOnlyWhileItsFileExists) {
  const std::string ticket = workspace.path("fail-once");
  // The file is empty, so it is its presence that makes the core fail.
  ASSERT_TRUE(g_file_set_contents(ticket.c_str(), "", 0, nullptr));
  const std::map<std::string, std::string> environment{
      {"STANDIN_CORE_FAIL", "FATAL[0000] open cache.db: database is locked"},
      {"STANDIN_CORE_FAIL_ONCE_FILE", ticket}};
  workspace.writeConfig(document);
  core = launchCore(workspace, environment);
  ASSERT_TRUE(waitForExit(*core));
  EXPECT_EQ(core->exitStatus(), 1);
  EXPECT_EQ(lastLine(core->output()), "FATAL[0000] open cache.db: database is locked");
  // The failing core removes the file itself, which is what limits the failure to one start.
  EXPECT_FALSE(g_file_test(ticket.c_str(), G_FILE_TEST_EXISTS));

  // The environment is the same as before and still holds the failure line; with the file gone,
  // the core starts normally.
  core = launchCore(workspace, environment);
  EXPECT_TRUE(api.waitUntilAnswering()) << core->output();
}

TEST_F(StandinCoreTest, ExitAfterSwitchEndsARunningCore) {
  // The 1.5 s have to leave start() time to see the API answer, since the core must be running
  // before it ends.
  start({{"STANDIN_CORE_EXIT_AFTER", "1.5"}});
  ASSERT_TRUE(waitForExit(*core, 5s));
  // Status 1 and a FATAL line make this end look like a failure, unlike the status 0 after a
  // signal.
  EXPECT_EQ(core->exitStatus(), 1);
  EXPECT_TRUE(lastLine(core->output()).starts_with("FATAL[")) << core->output();
}

TEST_F(StandinCoreTest, MalformedSwitchIsRefused) {
  workspace.writeConfig(document);
  core = launchCore(workspace, {{"STANDIN_CORE_EXIT_AFTER", "soon"}});
  ASSERT_TRUE(waitForExit(*core));
  EXPECT_EQ(core->exitStatus(), 1);
  // The message has to name the variable, so a mistyped switch is not taken for a fault in the
  // document.
  EXPECT_NE(core->output().find("STANDIN_CORE_EXIT_AFTER"), std::string::npos) << core->output();
}

}  // namespace
}  // namespace standin_core
