// Each panel kind answers in its own layout: node objects, plan prices,
// gift cards, deposit, auto-renewal and ticket reply states.
#include <glib.h>

#include "app/platform/base64.h"
#include "tests/tools/demo_panel_fixture.h"

namespace demo_panel {
namespace {

using demo_panel::PrintTo;

using nlohmann::json;

// Runs each test once per panel kind, so a test branches on GetParam() wherever the layouts
// differ.
class KindTest : public DemoPanelTest, public ::testing::WithParamInterface<PanelKind> {
 protected:
  void SetUp() override {
    // The kind is set before signing in, so the session is opened and used under the same kind.
    panel.options().kind = GetParam();
    signIn();
  }

  // Fetches the whole node list on each call and returns the first node with this exact name. A
  // name that is not found marks the test as failed.
  json serverNamed(const std::string& name) {
    for (const json& node : dataOf(get("user/server/fetch"))) {
      if (node["name"] == name) return node;
    }
    ADD_FAILURE() << "no server " << name;
    return json::object();
  }

  bool isXBoard() const { return GetParam() == PanelKind::XBoard; }
};

TEST_P(KindTest, RealityNodeKeepsItsSettingsWhereTheLayoutPutsThem) {
  const DemoNode& seeded = panel.state().nodes[0];
  // The checks below need the first seeded node to be a Reality one, which is tls 2. This stops
  // the test if the seed order changes.
  ASSERT_EQ(seeded.tls, 2);
  const json node = serverNamed(seeded.name);
  EXPECT_EQ(node["type"], "vless");
  EXPECT_EQ(node["port"], seeded.port);
  // XBoard nests the TLS settings under protocol_settings, while the two others put them on the
  // node itself. The contains checks make sure that neither layout carries the other's keys as
  // well.
  if (isXBoard()) {
    const json& settings = node["protocol_settings"];
    EXPECT_FALSE(node.contains("tls"));
    EXPECT_EQ(settings["tls"], 2);
    EXPECT_EQ(settings["reality_settings"]["public_key"], seeded.realityPublicKey);
    EXPECT_EQ(settings["utls"]["fingerprint"], "chrome");
  } else {
    EXPECT_FALSE(node.contains("protocol_settings"));
    EXPECT_EQ(node["tls"], 2);
    EXPECT_EQ(node["tls_settings"]["public_key"], seeded.realityPublicKey);
    EXPECT_EQ(node["flow"], seeded.flow);
  }
}

TEST_P(KindTest, HysteriaNodeNamesItsPortRange) {
  const json node = serverNamed("🇹🇼 台湾 01");
  // XBoard gives the single port as a number and the range separately. The others join both into
  // one string, 20006,30000-30100, so port changes its JSON type from kind to kind, and they
  // repeat the range in mport.
  if (isXBoard()) {
    EXPECT_EQ(node["type"], "hysteria2");
    EXPECT_EQ(node["port"], 20006);
    EXPECT_EQ(node["ports"], "30000-30100");
    EXPECT_EQ(node["protocol_settings"]["obfs"]["open"], true);
  } else {
    EXPECT_EQ(node["type"], "hysteria");
    EXPECT_EQ(node["port"], "20006,30000-30100");
    EXPECT_EQ(node["mport"], "30000-30100");
    EXPECT_EQ(node["obfs"], "salamander");
  }
}

// The client derives the V2Board key itself, gets the XBoard one handed
// out, and reads the subscription's: all three must be the same key.
TEST_P(KindTest, ShadowsocksKeyAgreesWithTheSubscription) {
  const json node = serverNamed("🇬🇧 英国 01");
  const std::string uuid = panel.demoAccount().uuid;
  std::string key;
  if (isXBoard()) {
    key = node["password"];
  } else {
    EXPECT_FALSE(node.contains("password"));
    // The server half of the key comes from the creation time: its decimal text is hashed with MD5
    // and the first 16 hex digits are used as text, not as decoded bytes. That gives the 16 bytes
    // an AES-128 key needs.
    const std::string createdAt = std::to_string(node["created_at"].get<long long>());
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_MD5, createdAt.c_str(), -1);
    // The key is two halves, server and user, each encoded on its own and joined by a colon. The
    // user half is the first 16 characters of the uuid, dashes included.
    key = app::base64Encode(std::string(digest).substr(0, 16)) + ":" +
          app::base64Encode(uuid.substr(0, 16));
    g_free(digest);
  }
  const auto sub = send({.url = panel.siteAddress() + "/sub?token=" + panel.demoAccount().token});
  // The subscription body is Base64 around the text that holds the node links.
  const std::string text = app::base64Decode(sub.body);
  std::string urlSafe = app::base64Encode("2022-blake3-aes-128-gcm:" + key);
  // Links carry the URL-safe alphabet without padding, so + becomes -, / becomes _ and trailing =
  // signs go: ab+/cQ== turns into ab-_cQ.
  for (char& c : urlSafe) c = c == '+' ? '-' : c == '/' ? '_' : c;
  urlSafe.erase(urlSafe.find_last_not_of('=') + 1);
  // The scheme in front and the @ behind pin both ends, so a longer or shorter key in the link
  // does not match.
  EXPECT_NE(text.find("ss://" + urlSafe + "@"), std::string::npos) << text;
}

TEST_P(KindTest, PlanPricesFollowTheLayout) {
  const json plans = dataOf(get("user/plan/fetch"));
  ASSERT_FALSE(plans.empty());
  const json& premium = plans[1];
  ASSERT_EQ(premium["name"], "高级套餐");
  if (isXBoard()) {
    EXPECT_FALSE(premium.contains("month_price"));
    // XBoard states prices in yuan under its own period names, so 30 here and 3000 Fen below are
    // the same price.
    EXPECT_EQ(premium["prices"]["monthly"], 30);
    EXPECT_EQ(premium["prices"]["reset_traffic"], 20);
  } else {
    EXPECT_FALSE(premium.contains("prices"));
    EXPECT_EQ(premium["month_price"], 3000);
    // In this layout a period that is not sold keeps its key and holds null.
    EXPECT_TRUE(premium["onetime_price"].is_null());
  }
}

TEST_P(KindTest, AutoRenewalIsXiaoV2BoardOnly) {
  // The update goes to every kind; what differs is whether user/info reports the setting
  // afterwards.
  dataOf(post("user/update", {{"auto_renewal", 1}}));
  const json info = dataOf(get("user/info"));
  if (GetParam() == PanelKind::XiaoV2Board) {
    EXPECT_EQ(info["auto_renewal"], 1);
  } else {
    EXPECT_FALSE(info.contains("auto_renewal"));
  }
}

TEST_P(KindTest, DepositIsXiaoV2BoardOnly) {
  // A seeded unpaid order would itself get the save refused, failing XiaoV2Board and letting the
  // other kinds pass for the wrong reason.
  for (Order& order : panel.demoAccount().orders) {
    if (order.status == 0) order.status = 2;
  }
  const auto reply =
      post("user/order/save", {{"plan_id", 0}, {"period", "deposit"}, {"deposit_amount", 5000}});
  if (GetParam() == PanelKind::XiaoV2Board) {
    EXPECT_TRUE(dataOf(reply).is_string());
  } else {
    EXPECT_FALSE(messageOf(reply, 400).empty());
  }
}

TEST_P(KindTest, TicketReplyStateFollowsTheKind) {
  const json tickets = dataOf(get("user/ticket/fetch"));
  // -1 is neither of the expected values, so a ticket that is absent from the list fails the
  // comparisons below.
  int answered = -1, waiting = -1;
  for (const json& ticket : tickets) {
    if (ticket["subject"] == "无法连接香港节点") answered = ticket["reply_status"];
    if (ticket["subject"] == "流量统计疑问") waiting = ticket["reply_status"];
  }
  const bool v2board = GetParam() == PanelKind::V2Board;
  // V2Board counts the other way round: 1 means answered there, while the other two kinds use 0
  // for it.
  EXPECT_EQ(answered, v2board ? 1 : 0);
  EXPECT_EQ(waiting, v2board ? 0 : 1);
}

TEST_P(KindTest, GiftCardsUseTheKindsEndpoint) {
  const Fen before = panel.demoAccount().balance;
  // Both endpoints are called for every kind with the same card. The one that does not belong to
  // the kind must answer 404 and credit nothing, so the balance grows by 500 once, not twice.
  const auto xboard = post("user/gift-card/redeem", {{"code", "DEMO-GIFT-BALANCE"}});
  const auto xiao = post("user/redeemgiftcard", {{"giftcard", "DEMO-GIFT-BALANCE"}});
  switch (GetParam()) {
    case PanelKind::XBoard:
      EXPECT_EQ(dataOf(xboard)["rewards"], json({{"balance", 500}}));
      EXPECT_EQ(xiao.status, 404u);
      break;
    case PanelKind::XiaoV2Board:
      EXPECT_EQ(xboard.status, 404u);
      EXPECT_EQ(dataOf(xiao), json({{"type", 1}, {"value", 500}}));
      break;
    case PanelKind::V2Board:
      EXPECT_EQ(xboard.status, 404u);
      EXPECT_EQ(xiao.status, 404u);
      break;
  }
  EXPECT_EQ(panel.demoAccount().balance - before, GetParam() == PanelKind::V2Board ? 0 : 500);
}

// gtest builds the test names from the returned string, so kindName has to give a distinct name of
// letters, digits and underscores for each kind.
INSTANTIATE_TEST_SUITE_P(Kinds, KindTest,
                         ::testing::Values(PanelKind::XBoard, PanelKind::V2Board,
                                           PanelKind::XiaoV2Board),
                         [](const auto& info) { return std::string(kindName(info.param)); });

struct GiftCardRefusal {
  std::string name;
  std::string code;
  std::string xboardMessage;
  std::string xiaoMessage;
};

class GiftCardRefusalTest : public DemoPanelTest,
                            public ::testing::WithParamInterface<GiftCardRefusal> {
 protected:
  void SetUp() override { signIn(); }
};

TEST_P(GiftCardRefusalTest, IsWordedByTheKind) {
  panel.options().kind = PanelKind::XBoard;
  EXPECT_EQ(messageOf(post("user/gift-card/redeem", {{"code", GetParam().code}}), 400),
            GetParam().xboardMessage);
  // The kind is switched on the running panel and the session stays valid. The same card can be
  // tried twice because a refusal does not use it up.
  panel.options().kind = PanelKind::XiaoV2Board;
  EXPECT_EQ(messageOf(post("user/redeemgiftcard", {{"giftcard", GetParam().code}}), 400),
            GetParam().xiaoMessage);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, GiftCardRefusalTest,
    ::testing::Values(GiftCardRefusal{"Unknown", "NO-SUCH-CARD", "The gift card does not exist",
                                      "Gift card does not exist"},
                      GiftCardRefusal{"NotYetValid", "DEMO-GIFT-FUTURE",
                                      "The gift card is not yet valid",
                                      "Gift card is not yet valid"},
                      GiftCardRefusal{"Expired", "DEMO-GIFT-EXPIRED", "The gift card has expired",
                                      "Gift card has expired"},
                      GiftCardRefusal{"UsedUp", "DEMO-GIFT-USEDUP",
                                      "The gift card usage limit has been reached",
                                      "Gift card usage limit reached"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DemoPanelTest, GiftCardRedeemsOncePerUser) {
  panel.options().kind = PanelKind::XBoard;
  signIn();
  const json rewards =
      dataOf(post("user/gift-card/redeem", {{"code", "DEMO-GIFT-BUNDLE"}}))["rewards"];
  EXPECT_EQ(rewards, json({{"balance", 1000}, {"device_limit", 2}, {"reset_package", true}}));
  // The reset_package reward clears the traffic used, upload and download alike.
  EXPECT_EQ(panel.demoAccount().u + panel.demoAccount().d, 0);
  EXPECT_EQ(messageOf(post("user/gift-card/redeem", {{"code", "DEMO-GIFT-BUNDLE"}}), 400),
            "The gift card has already been used by this user");
}

}  // namespace
}  // namespace demo_panel
