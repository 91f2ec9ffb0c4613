// The subscription URL's text: Base64 of share links of all six protocols,
// with the account facts as leading pseudo-entries.
#include <glib.h>

#include <set>
#include <sstream>

#include "app/platform/base64.h"
#include "tests/tools/demo_panel_fixture.h"
#include "tools/demo_panel/seed_data.h"

namespace demo_panel {
namespace {

using demo_panel::PrintTo;

using nlohmann::json;

// The parts of a share link that the tests compare. Fields the parser could not fill keep their
// empty or zero defaults.
struct ParsedLink {
  std::string scheme;
  std::string name;
  std::string host;
  int port = 0;
  std::string credential;  // uuid or password as the link carries it
};

// Reduces a link of any scheme to the same fields. A vmess link is Base64 of a JSON object and
// takes its own branch; the other schemes are read as ordinary URIs.
ParsedLink parseLink(const std::string& line) {
  ParsedLink link;
  link.scheme = line.substr(0, line.find("://"));
  if (link.scheme == "vmess") {
    const json fields = json::parse(app::base64Decode(line.substr(8)));
    link.name = fields["ps"];
    link.host = fields["add"];
    // The vmess JSON must carry the port as a string; a JSON number would make get<std::string>()
    // throw.
    link.port = std::stoi(fields["port"].get<std::string>());
    link.credential = fields["id"];
    return link;
  }
  GError* error = nullptr;
  GUri* uri = g_uri_parse(line.c_str(), G_URI_FLAGS_NONE, &error);
  // A bad link is recorded as a failure without ending the test, and it still takes its place in
  // the list with just the scheme set.
  if (!uri) {
    ADD_FAILURE() << "not a URI: " << line << ": " << error->message;
    g_error_free(error);
    return link;
  }
  // GLib returns null for an absent fragment, and a std::string must not be built from null.
  link.name = g_uri_get_fragment(uri) ? g_uri_get_fragment(uri) : "";
  link.host = g_uri_get_host(uri);
  link.port = g_uri_get_port(uri);
  link.credential = g_uri_get_userinfo(uri) ? g_uri_get_userinfo(uri) : "";
  g_uri_unref(uri);
  if (link.scheme == "ss") {
    std::string padded = link.credential;
    // Turns URL-safe Base64 into the standard alphabet, then pads it to a multiple of four: 22
    // characters gain two "=".
    for (char& c : padded) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (padded.size() % 4) padded += '=';
    const std::string methodAndPassword = app::base64Decode(padded);
    // Cuts at the first colon, so "method:serverKey:userKey" keeps "serverKey:userKey". Without a
    // colon, npos + 1 wraps to 0 and the whole text is kept.
    link.credential = methodAndPassword.substr(methodAndPassword.find(':') + 1);
  }
  return link;
}

class SubscriptionTest : public DemoPanelTest {
 protected:
  // Fetched as the client does, with the build's suffix appended.
  testing_support::HttpReply fetchSubscription(const std::string& token) {
    return send({.url = panel.siteAddress() + "/sub?token=" + token + "&flag=general"});
  }

  // Downloads the subscription anew on each call, so changes a test has just made to the panel
  // state show up. The result keeps the order of the lines, which several tests index by position.
  // The status check is an EXPECT because ASSERT macros need a function returning void.
  std::vector<ParsedLink> links() {
    const auto reply = fetchSubscription(panel.demoAccount().token);
    EXPECT_EQ(reply.status, 200u);
    std::istringstream lines(app::base64Decode(reply.body));
    std::vector<ParsedLink> parsed;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) parsed.push_back(parseLink(line));
    }
    return parsed;
  }

  static std::vector<std::string> names(const std::vector<ParsedLink>& links) {
    std::vector<std::string> result;
    for (const auto& link : links) result.push_back(link.name);
    return result;
  }
};

// The set comparison works both ways: a missing scheme fails and so does an unexpected one,
// including those of the account-fact entries.
TEST_F(SubscriptionTest, ListsEveryNodeInAllSixProtocols) {
  const std::vector<ParsedLink> parsed = links();
  std::set<std::string> schemes;
  for (const auto& link : parsed) schemes.insert(link.scheme);
  EXPECT_EQ(schemes,
            (std::set<std::string>{"vmess", "vless", "trojan", "ss", "hysteria2", "anytls"}));
  for (const DemoNode& node : panel.state().nodes) {
    const auto link = std::find_if(parsed.begin(), parsed.end(),
                                   [&](const ParsedLink& l) { return l.name == node.name; });
    // Must be fatal, since the lines below dereference the iterator. The lookup takes the first
    // link of that name, so node names have to be unique.
    ASSERT_NE(link, parsed.end()) << node.name;
    EXPECT_EQ(link->port, node.port) << node.name;
    EXPECT_EQ(link->host, node.host) << node.name;
  }
}

TEST_F(SubscriptionTest, StartsWithTheAccountFacts) {
  const std::vector<std::string> all = names(links());
  // Guards the three indexed reads below. The second fact needs a reset date on the demo account.
  ASSERT_GE(all.size(), 3u);
  EXPECT_TRUE(all[0].starts_with("剩余流量")) << all[0];
  EXPECT_TRUE(all[1].starts_with("距离下次重置流量")) << all[1];
  EXPECT_TRUE(all[2].starts_with("套餐到期")) << all[2];
}

TEST_F(SubscriptionTest, CredentialsAreTheUsersOwn) {
  const std::string uuid = panel.demoAccount().uuid;
  // The account-fact entries are checked as well; they too carry the user's uuid as their
  // credential.
  for (const ParsedLink& link : links()) {
    if (link.name == "🇬🇧 英国 01") {
      // A shadowsocks 2022 node: a server key and the user's key.
      EXPECT_NE(link.credential.find(':'), std::string::npos) << link.credential;
      // The user's key is Base64 of the first 16 characters of the uuid, dashes included:
      // "01234567-89ab-cdef-..." gives "01234567-89ab-cd".
      EXPECT_EQ(app::base64Decode(link.credential.substr(link.credential.find(':') + 1)),
                uuid.substr(0, 16));
    } else {
      EXPECT_EQ(link.credential, uuid) << link.name;
    }
  }
}

TEST_F(SubscriptionTest, SendsTheUsageHeader) {
  const Account& account = panel.demoAccount();
  const auto reply = fetchSubscription(account.token);
  // Dereferences expiredAt, so the demo account must have an expiry date here.
  EXPECT_EQ(reply.header("subscription-userinfo"),
            "upload=" + std::to_string(account.u) + "; download=" + std::to_string(account.d) +
                "; total=" + std::to_string(account.transferEnable) +
                "; expire=" + std::to_string(*account.expiredAt));
}

TEST_F(SubscriptionTest, UnknownTokenIsForbidden) {
  EXPECT_EQ(fetchSubscription("not-a-token").status, 403u);
}

// Shows that the text is built from the current state on each request. The first node gets a new
// port and the reversal moves it to the end, which is why the last link is checked for 24443.
TEST_F(SubscriptionTest, FollowsNodeChangesAtRunTime) {
  panel.state().nodes[0].port = 24443;
  std::reverse(panel.state().nodes.begin(), panel.state().nodes.end());
  const std::vector<std::string> all = names(links());
  // Skips the three account facts; this count holds while the demo account has a reset date.
  const std::vector<std::string> nodesOnly(all.begin() + 3, all.end());
  ASSERT_EQ(nodesOnly.size(), panel.state().nodes.size());
  for (std::size_t i = 0; i < nodesOnly.size(); ++i) {
    EXPECT_EQ(nodesOnly[i], panel.state().nodes[i].name);
  }
  EXPECT_EQ(links().back().port, 24443);
}

TEST_F(SubscriptionTest, RepeatedNodesEachKeepTheirSeedsProtocolUnderTheirOwnNameAndPort) {
  const std::vector<ParsedLink> seeded = links();
  const std::vector<DemoNode> seeds = panel.state().nodes;
  const int count = static_cast<int>(seeds.size()) * 2 + 1;
  repeatNodes(panel.state(), count);
  const std::vector<ParsedLink> all = links();
  const std::vector<ParsedLink> repeated(all.begin() + 3, all.end());
  ASSERT_EQ(repeated.size(), static_cast<std::size_t>(count));
  std::set<std::string> names;
  std::set<int> ports;
  for (int i = 0; i < count; ++i) {
    const DemoNode& seed = seeds[static_cast<std::size_t>(i) % seeds.size()];
    const auto seedLink = std::find_if(seeded.begin(), seeded.end(),
                                       [&](const ParsedLink& l) { return l.name == seed.name; });
    ASSERT_NE(seedLink, seeded.end()) << seed.name;
    const ParsedLink& link = repeated[static_cast<std::size_t>(i)];
    EXPECT_EQ(link.name, seed.name + " " + std::to_string(i));
    EXPECT_EQ(link.scheme, seedLink->scheme) << link.name;
    EXPECT_EQ(link.host, seed.host) << link.name;
    names.insert(link.name);
    ports.insert(link.port);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(ports.size(), static_cast<std::size_t>(count));
}

TEST_F(SubscriptionTest, RepeatingNoNodesLeavesOnlyTheAccountFacts) {
  repeatNodes(panel.state(), 0);
  EXPECT_EQ(links().size(), 3u);
}

// One way to make a plan unusable. The name becomes the test's suffix, so it must be unique and
// alphanumeric; spoil is a plain function pointer, so its lambdas cannot capture.
struct UnusablePlan {
  std::string name;
  void (*spoil)(Account&);
};

class UnusablePlanTest : public SubscriptionTest,
                         public ::testing::WithParamInterface<UnusablePlan> {};

TEST_P(UnusablePlanTest, LeavesOnlyTheAccountFactsAndNoServers) {
  GetParam().spoil(panel.demoAccount());
  // Remaining traffic and expiry are listed in every case, the reset line just when a reset date
  // is set: three entries with it, two without.
  EXPECT_EQ(links().size(), panel.demoAccount().trafficResetAt ? 3u : 2u);
  signIn();
  // The API route needs a session, unlike the subscription URL, and must answer an empty array and
  // not null.
  EXPECT_EQ(dataOf(get("user/server/fetch")), json::array());
}

INSTANTIATE_TEST_SUITE_P(
    Plans, UnusablePlanTest,
    ::testing::Values(
        UnusablePlan{"Expired", [](Account& a) { a.expiredAt = g_get_real_time() / 1000000 - 60; }},
        UnusablePlan{"TrafficUsedUp", [](Account& a) { a.d = a.transferEnable; }},
        UnusablePlan{"NoPlan",
                     [](Account& a) {
                       // Clearing the plan alone makes it unusable; clearing the reset date as
                       // well exercises the shorter, two-entry list.
                       a.planId.reset();
                       a.trafficResetAt.reset();
                     }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace demo_panel
