#include "tools/demo_panel/seed_data.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/platform/base64.h"

namespace demo_panel {
namespace {

using nlohmann::json;

constexpr Seconds kHour = 60 * 60;
constexpr Seconds kDay = 24 * kHour;
// Node creation time: fixed, because it keys the shadowsocks 2022 password.
constexpr Seconds kNodesCreatedAt = 1700000000;

// Demo values only: none of these reach a real server.
constexpr char kDemoUuid[] = "de000000-0000-4000-8000-00000000de01";
constexpr char kDemoSubscriptionToken[] = "demo0subscription0token000000001";
// Exactly 32 characters, the size of an X25519 public key, which is what REALITY uses. Keep the
// length when changing the text.
constexpr char kDemoRealityKeySource[] = "demo-reality-public-key-32bytes!";

// Encodes with the URL alphabet and without padding. The 32-byte REALITY key gives 44 base64
// characters, one of them '=', so 43 remain.
std::string base64Url(const std::string& bytes) {
  std::string text = app::base64Encode(bytes);
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (text.ends_with('=')) text.pop_back();
  return text;
}

// Prices are in fen, so 1500 is 15.00 yuan, and a period that is not offered has no entry. The
// contents are deliberately unlike each other: HTML, a JSON feature list, Markdown, plain text
// and, for the hidden plan, none set.
std::vector<Plan> seedPlans() {
  Plan basic{.id = 1, .name = "基础套餐", .transferGb = 100, .deviceLimit = 3, .sort = 1};
  basic.content =
      "<p>适合日常浏览与社交，每月 <strong>100 GB</strong> 流量。</p>"
      "<ul><li>全部地区节点</li><li>3 台设备同时在线</li></ul>";
  basic.prices = {{"month_price", 1500},
                  {"quarter_price", 4200},
                  {"half_year_price", 7800},
                  {"year_price", 14800},
                  {"reset_price", 1000}};

  Plan premium{.id = 2, .name = "高级套餐", .transferGb = 300, .deviceLimit = 5, .sort = 2};
  // The content field takes text, so the feature list is serialized with dump(). Each inner list
  // becomes a JSON object because all its elements are pairs that start with a string.
  premium.content = json::array({{{"feature", "每月 300 GB 流量"}, {"support", true}},
                                 {{"feature", "流媒体解锁"}, {"support", true}},
                                 {{"feature", "5 台设备同时在线"}, {"support", true}},
                                 {{"feature", "独享 IP"}, {"support", false}}})
                        .dump();
  premium.prices = {{"month_price", 3000}, {"quarter_price", 8500},   {"half_year_price", 16000},
                    {"year_price", 30000}, {"two_year_price", 54000}, {"three_year_price", 75000},
                    {"reset_price", 2000}};

  Plan flagship{.id = 3, .name = "旗舰套餐", .transferGb = 1000, .deviceLimit = 10, .sort = 3};
  flagship.content =
      "## 旗舰套餐\n**1000 GB** 每月流量，*不限速*\n\n- IPLC 专线节点\n- 10 台设备同时在线\n"
      "- 优先客服";
  flagship.prices = {{"year_price", 99900},
                     {"two_year_price", 179900},
                     {"three_year_price", 249900},
                     {"reset_price", 5000}};

  // Sold by a single onetime_price and marked as not renewable; it has no monthly or yearly entry.
  Plan pack{.id = 4, .name = "流量包 200GB", .transferGb = 200, .deviceLimit = 3, .renew = false};
  pack.sort = 4;
  pack.content = "一次性流量，永不过期，用完为止。";
  pack.prices = {{"onetime_price", 2500}};

  Plan trial{.id = 5, .name = "新用户体验", .transferGb = 5, .deviceLimit = 1, .renew = false};
  trial.sort = 5;
  trial.content = "每位用户限领一次，请联系客服开通。";
  // A price of 0 is a real entry for a free plan and differs from a period that is missing from
  // the table.
  trial.prices = {{"onetime_price", 0}, {"reset_price", 500}};

  Plan hidden{.id = 6, .name = "内部测试", .transferGb = 10, .deviceLimit = 1, .show = false};
  hidden.sort = 6;
  hidden.prices = {{"month_price", 100}};

  return {basic, premium, flagship, pack, trial, hidden};
}

// Fills what the nodes have in common; callers then set the protocol-specific fields, and whatever
// they leave alone keeps its DemoNode default. The port follows from the id, so node 4 listens on
// 20004, and ids must be unique for ports to be unique.
DemoNode node(int id, std::string name, std::string protocol, std::vector<std::string> tags) {
  DemoNode n;
  n.id = id;
  n.name = std::move(name);
  n.protocol = std::move(protocol);
  n.port = 20000 + id;
  n.createdAt = kNodesCreatedAt;
  n.tags = std::move(tags);
  return n;
}

std::vector<DemoNode> seedNodes() {
  DemoNode hk1 = node(1, "🇭🇰 香港 01", "vless", {"流媒体", "IPLC"});
  // The share link code reads 2 as REALITY and 1 as ordinary TLS. The public key and short id
  // below are needed just for REALITY.
  hk1.tls = 2;
  hk1.flow = "xtls-rprx-vision";
  hk1.serverName = "www.example.com";
  hk1.fingerprint = "chrome";
  hk1.realityPublicKey = base64Url(kDemoRealityKeySource);
  hk1.realityShortId = "0123456789abcdef";

  DemoNode hk2 = node(2, "🇭🇰 香港 02", "vmess", {"CDN"});
  // For a WebSocket node the link carries both the path and the host header, so these two belong
  // together with network "ws".
  hk2.network = "ws";
  hk2.path = "/demo-ws";
  hk2.hostHeader = "hk02.example.com";
  hk2.tls = 1;
  hk2.serverName = "hk02.example.com";
  hk2.allowInsecure = true;  // the demo servers have self-signed certificates
  hk2.fingerprint = "chrome";

  // Sets nothing beyond the common fields, which makes it the plain case among the nodes.
  DemoNode jp2 = node(3, "🇯🇵 日本 02", "vmess", {});

  DemoNode us3 = node(4, "🇺🇸 美国 03", "trojan", {"原生 IP"});
  us3.network = "grpc";
  // The gRPC counterpart of the WebSocket path: the link includes it just when network is "grpc".
  us3.serviceName = "demo-grpc";
  us3.tls = 1;
  us3.serverName = "us03.example.com";
  us3.allowInsecure = true;

  DemoNode sg1 = node(5, "🇸🇬 新加坡 01", "shadowsocks", {});
  // Not a 2022 cipher, so the password for this node is the plain uuid, unlike node 8 below.
  sg1.cipher = "aes-256-gcm";

  DemoNode tw1 = node(6, "🇹🇼 台湾 01", "hysteria2", {"游戏"});
  tw1.tls = 1;
  tw1.serverName = "tw01.example.com";
  tw1.allowInsecure = true;
  tw1.obfsPassword = "demo-obfs-password";
  tw1.portHopping = "30000-30100";

  DemoNode kr1 = node(7, "🇰🇷 韩国 01", "anytls", {});
  kr1.tls = 1;
  kr1.serverName = "kr01.example.com";
  kr1.allowInsecure = true;

  DemoNode uk1 = node(8, "🇬🇧 英国 01", "shadowsocks", {"0.5 倍率"});
  // This cipher makes nodeCredential derive a two-part password from createdAt and the uuid, with
  // 16 bytes taken for each key.
  uk1.cipher = "2022-blake3-aes-128-gcm";
  uk1.rate = "0.5";

  DemoNode de1 = node(9, "🇩🇪 德国 01", "vless", {});
  de1.network = "ws";
  de1.path = "/demo-vless";
  de1.hostHeader = "de01.example.com";
  de1.tls = 1;
  de1.serverName = "de01.example.com";
  de1.allowInsecure = true;
  de1.fingerprint = "firefox";

  return {hk1, hk2, jp2, us3, sg1, tw1, kr1, uk1, de1};
}

// Sets the fields common to the orders and assumes a last change one hour after creation. Callers
// add type, payment and discount fields afterwards. The total is in fen and is taken as given, so
// callers must work out discounts themselves.
Order order(std::string tradeNo, int planId, std::string period, int status, Fen total,
            Seconds createdAt) {
  Order o;
  o.tradeNo = std::move(tradeNo);
  o.planId = planId;
  o.period = std::move(period);
  o.status = status;
  o.totalAmount = total;
  o.createdAt = createdAt;
  o.updatedAt = createdAt + kHour;
  return o;
}

// One order in every state, newest first.
std::vector<Order> seedOrders(Seconds now) {
  Order pending = order("2024120114300100000001", 1, "month_price", 0, 1500, now - kHour);
  // Nothing has happened to this order since it was placed, so the one-hour offset from order() is
  // undone.
  pending.updatedAt = pending.createdAt;

  Order processing = order("2024112010150100000002", 2, "month_price", 1, 3000, now - 3 * kDay);
  processing.paymentId = 1;

  // The yearly flagship price of 99900 less 15 percent: 99900 * 15 / 100 = 14985 off, leaving
  // 84915. Coupon 3 is the 15 percent one in seedCoupons.
  Order cancelled = order("2024111509000100000003", 3, "year_price", 2, 84915, now - 10 * kDay);
  cancelled.discountAmount = 14985;
  cancelled.couponId = 3;

  // A deposit buys no plan, hence plan id 0, which no seeded plan has. The 10 percent bonus for
  // 10000 in depositBonuses gives 1000, so 11000 is credited.
  Order deposit = order("2024110821450100000004", 0, "deposit", 3, 10000, now - 30 * kDay);
  deposit.bounus = 1000;
  deposit.getAmount = 11000;
  deposit.paymentId = 2;

  Order reset = order("2024110118200100000005", 2, "reset_price", 3, 2000, now - 40 * kDay);
  reset.type = 4;
  reset.paymentId = 1;

  // The quarterly premium price is 8500; 500 came from the balance, so 8000 was left to pay.
  Order renewal = order("2024092312000100000006", 2, "quarter_price", 3, 8000, now - 70 * kDay);
  renewal.type = 3;
  renewal.balanceAmount = 500;
  renewal.paymentId = 2;

  Order credited = order("2024082009300100000007", 1, "month_price", 4, 0, now - 100 * kDay);
  credited.surplusAmount = 1200;
  credited.refundAmount = 300;

  return {pending, processing, cancelled, deposit, reset, renewal, credited};
}

// Spaces the messages two hours apart, starting at createdAt, and derives the ticket's state from
// the last one. The list must not be empty, because back() is called on it. Pick createdAt early
// enough that the last message still lies in the past: three messages span four hours.
Ticket ticket(int id, std::string subject, int level, Seconds createdAt,
              std::vector<std::pair<bool, std::string>> messages) {
  Ticket t{.id = id, .subject = std::move(subject), .level = level, .createdAt = createdAt};
  Seconds at = createdAt;
  for (auto& [fromUser, text] : messages) {
    // Message ids are the ticket id times ten plus the position: ticket 2 gets 20, 21 and 22. With
    // more than ten messages they would run into the ids of the next ticket.
    t.messages.push_back(
        {static_cast<int>(id * 10 + t.messages.size()), fromUser, std::move(text), at});
    at += 2 * kHour;
  }
  t.updatedAt = t.messages.back().createdAt;
  // The ticket waits for staff when the user spoke last. A single opening message therefore counts
  // as waiting, and a staff reply at the end clears it.
  t.awaitingStaff = t.messages.back().fromUser;
  return t;
}

std::vector<Ticket> seedTickets(Seconds now) {
  Ticket outage = ticket(1, "无法连接香港节点", 1, now - 2 * kDay,
                         {{true, "今天下午开始香港 01 节点无法连接，其他节点正常。"},
                          {false, "您好，香港 01 节点正在维护，预计今晚恢复，请先使用香港 02。"}});
  Ticket invoice = ticket(2, "发票申请", 0, now - 20 * kDay,
                          {{true, "请问可以开具上季度的发票吗？"},
                           {false, "可以的，请提供抬头和税号，我们会在三个工作日内发送。"},
                           {true, "好的，已经发到邮箱，谢谢！"}});
  // Closing is separate from awaitingStaff, which stays true here because the user wrote the last
  // message.
  invoice.closed = true;
  Ticket traffic = ticket(3, "流量统计疑问", 0, now - 5 * kHour,
                          {{true, "本月流量消耗比平时快很多，能否帮忙查看？"}});
  return {outage, invoice, traffic};
}

std::vector<TrafficRecord> seedTrafficLog(Seconds now) {
  std::vector<TrafficRecord> log;
  // Rounds down to midnight UTC. For now = 1700000000 the remainder is 80000, so today is
  // 1699920000.
  const Seconds today = now - now % kDay;
  // Thirty full days, newest first, starting with yesterday; the current day has no record.
  for (int day = 1; day <= 30; ++day) {
    TrafficRecord record;
    record.recordAt = today - day * kDay;
    // The remainder varies the days without randomness, so the same day offset gives the same
    // figure on each run. Day 1 yields (40 + 7) * 10 MiB = 470 MiB up and (300 + 37) * 10 MiB =
    // 3370 MiB down. The LL suffix forces 64-bit arithmetic, which the download figure needs since
    // it passes 2 GiB.
    record.u = (40 + day * 7 % 23) * 1024LL * 1024 * 10;
    record.d = (300 + day * 37 % 211) * 1024LL * 1024 * 10;
    // Nodes with a multiplier report it as a number, the others as text.
    if (day % 5 == 0) record.serverRate = 1.5;
    // No day from 1 to 30 is divisible by both 5 and 7, so this does not overwrite the number set
    // above. Days divisible by neither keep the default rate.
    if (day % 7 == 0) record.serverRate = "0.50";
    log.push_back(record);
  }
  return log;
}

// Money is in fen and traffic in bytes. The plan's limits are copied into the account by hand, not
// looked up.
Account seedDemoAccount(Seconds now) {
  Account account;
  account.id = kDemoAccountId;
  account.email = kDemoEmail;
  account.password = kDemoPassword;
  account.uuid = kDemoUuid;
  account.token = kDemoSubscriptionToken;
  account.balance = 2350;
  account.commissionBalance = 12800;
  account.pendingCommission = 1500;
  // A percentage that the commissions below follow: 20 percent of an order of 3000 is 600, and of
  // 14800 it is 2960.
  account.commissionRate = 20;
  account.invitedUsers = 7;
  account.planId = 2;
  account.expiredAt = now + 20 * kDay;
  account.trafficResetAt = now + 12 * kDay;
  // This and the device limit of 5 repeat plan 2 in seedPlans. About 98.8 of the 300 GB are used
  // up by the two counters below.
  account.transferEnable = 300 * kGigabyte;
  account.u = 13207024435;  // about 12.3 GB
  account.d = 92878012416;  // about 86.5 GB
  account.deviceLimit = 5;
  account.createdAt = now - 200 * kDay;
  account.orders = seedOrders(now);
  account.tickets = seedTickets(now);
  account.inviteCodes = {{1, "DEMO8K2P", 35, now - 150 * kDay},
                         {2, "DEMOQ7XR", 3, now - 12 * kDay}};
  account.commissions = {{1, "2024112109150100000011", 3000, 600, now - 9 * kDay},
                         {2, "2024110516400100000012", 14800, 2960, now - 25 * kDay},
                         {3, "2024101208050100000013", 1500, 300, now - 49 * kDay},
                         {4, "2024090122300100000014", 8500, 1700, now - 90 * kDay}};
  account.trafficLog = seedTrafficLog(now);
  return account;
}

// The last two values mix null, numbers and text on purpose, so readers must cope with each form.
// Orders refer to methods 1 and 2 by id.
std::vector<PaymentMethod> seedPaymentMethods() {
  return {{1, "支付宝", "AlipayF2F", nullptr, "0.6"},
          {2, "微信支付", "WechatPay", 30, 1},
          {3, "USDT (TRC20)", "CryptoPay", 100, nullptr},
          {4, "银联在线", "UnionPay", 0, 0}};
}

// Type 1 takes a fixed amount in fen off, type 2 a percentage: 1000 is 10 yuan, 20 is 20 percent.
// The coupons first get a common window from 30 days ago to 60 days ahead, then single ones are
// adjusted by position.
std::vector<Coupon> seedCoupons(Seconds now) {
  const Seconds start = now - 30 * kDay;
  const Seconds end = now + 60 * kDay;
  std::vector<Coupon> coupons = {
      {.id = 1, .code = "DEMO10", .name = "立减 10 元", .type = 1, .value = 1000},
      {.id = 2, .code = "SAVE20", .name = "全场八折", .type = 2, .value = 20},
      {.id = 3, .code = "YEAR15", .name = "长期付费八五折", .type = 2, .value = 15},
      {.id = 4, .code = "DEMO500", .name = "立减 500 元", .type = 1, .value = 50000},
      {.id = 5, .code = "PREMIUM30", .name = "高级套餐七折", .type = 2, .value = 30},
      {.id = 6, .code = "EXPIRED5", .name = "过期券", .type = 1, .value = 500},
      {.id = 7, .code = "USEDUP", .name = "已领完", .type = 1, .value = 500},
      {.id = 8, .code = "SOON", .name = "即将开始", .type = 1, .value = 500}};
  for (Coupon& coupon : coupons) {
    coupon.startedAt = start;
    coupon.endedAt = end;
  }
  // Indexes are one less than the coupon id, so this is coupon 3. Inserting a coupon further up
  // would shift these adjustments to the wrong entries.
  coupons[2].limitPeriod =
      std::vector<std::string>{"year_price", "two_year_price", "three_year_price"};
  coupons[4].limitPlanIds = std::vector<int>{2, 3};
  // Only the end moves, so the window is still in order: it opened 30 days ago and closed
  // yesterday.
  coupons[5].endedAt = now - kDay;
  coupons[6].limitUse = 0;
  coupons[7].startedAt = now + 7 * kDay;
  return coupons;
}

// Rewards are sparse: each card names just what it grants and leaves the other reward fields at
// their defaults. The last three cards exist for their state rather than their reward.
std::vector<GiftCard> seedGiftCards(Seconds now) {
  std::vector<GiftCard> cards = {
      {.code = "DEMO-GIFT-BALANCE", .name = "5 元余额", .rewards = {.balance = 500}},
      {.code = "DEMO-GIFT-DAYS", .name = "30 天时长", .rewards = {.expireDays = 30}},
      {.code = "DEMO-GIFT-TRAFFIC",
       .name = "50 GB 流量",
       .rewards = {.trafficBytes = 50 * kGigabyte}},
      {.code = "DEMO-GIFT-RESET", .name = "流量重置", .rewards = {.resetTraffic = true}},
      {.code = "DEMO-GIFT-PLAN",
       .name = "高级套餐 90 天",
       .rewards = {.planId = 2, .planDays = 90}},
      {.code = "DEMO-GIFT-BUNDLE",
       .name = "新年礼包",
       .rewards = {.balance = 1000, .deviceLimit = 2, .resetTraffic = true}},
      {.code = "DEMO-GIFT-EXPIRED", .name = "过期礼品卡", .rewards = {.balance = 500}},
      {.code = "DEMO-GIFT-FUTURE", .name = "未生效礼品卡", .rewards = {.balance = 500}},
      {.code = "DEMO-GIFT-USEDUP", .name = "已兑完礼品卡", .rewards = {.balance = 500}}};
  for (GiftCard& card : cards) {
    card.startedAt = now - 30 * kDay;
    card.endedAt = now + 90 * kDay;
  }
  // Positions 6 to 8 are the expired, future and used-up cards, so new cards must go after them or
  // these indexes must change.
  cards[6].endedAt = now - kDay;
  cards[7].startedAt = now + 7 * kDay;
  // The card counts as used up because its use count has reached its limit, both being 1.
  cards[8].limitUse = 1;
  cards[8].used = 1;
  return cards;
}

// Contents again cover HTML, Markdown, a JSON feature list and plain text. The list is not in date
// order: the third notice is the newest, at one day old.
std::vector<Notice> seedNotices(Seconds now) {
  Notice holiday{.id = 1, .title = "春节期间客服安排", .createdAt = now - 3 * kDay};
  holiday.content =
      "<h3>春节客服安排</h3><p>除夕至初三客服响应时间延长至 <b>24 小时</b>，"
      "其余时间照常。</p><ul><li>工单照常受理</li><li>自动续费不受影响</li></ul>";
  holiday.imgUrl = "/static/notice/spring-festival.png";
  holiday.tags = {"公告"};

  Notice maintenance{.id = 2, .title = "节点维护公告", .show = true, .createdAt = now - 2 * kDay};
  maintenance.content =
      "## 维护时间\n本周四 **02:00–04:00** 维护香港节点，期间可能短暂断线。\n\n"
      "- 香港 01：线路升级\n- 香港 02：证书更新\n\n*请提前切换至其他地区节点。*";
  maintenance.tags = {"维护"};

  Notice features{.id = 3, .title = "新功能上线", .createdAt = now - kDay};
  features.content = json::array({{{"feature", "增强模式（TUN）全局代理"}, {"support", true}},
                                  {{"feature", "节点延迟一键测速"}, {"support", true}},
                                  {{"feature", "按应用分流"}, {"support", false}}})
                         .dump();

  // The notice that is hidden; show is given as the number 0 here and as true in the maintenance
  // notice.
  Notice retired{.id = 4, .title = "旧版客户端停止支持", .show = 0, .createdAt = now - 60 * kDay};
  retired.content = "1.x 版本客户端已停止支持，请升级。";

  Notice welcome{.id = 5, .title = "欢迎使用", .createdAt = now - 200 * kDay};
  welcome.content = "感谢您的支持！遇到问题请提交工单，我们会尽快处理。";

  return {holiday, maintenance, features, retired, welcome};
}

}  // namespace

// Ids are written by hand and nextId is not set here, so seeded ids must stay clear of the values
// it hands out later.
PanelState seedPanelState(Seconds now) {
  PanelState state;
  state.plans = seedPlans();
  state.nodes = seedNodes();
  state.accounts = {seedDemoAccount(now)};
  state.notices = seedNotices(now);
  state.paymentMethods = seedPaymentMethods();
  state.coupons = seedCoupons(now);
  state.giftCards = seedGiftCards(now);
  // Pairs of an amount in fen and a bonus percentage: 10000 earns 10 percent, 50000 earns 15.
  state.depositBonuses = {{50000, 15}, {10000, 10}};
  state.publicConfig = {{"tos_url", nullptr},
                        {"is_email_verify", 0},
                        {"is_invite_force", 0},
                        {"email_whitelist_suffix", 0},
                        {"is_recaptcha", 0},
                        {"recaptcha_site_key", nullptr},
                        {"app_description", "Orvane 演示面板"},
                        {"app_url", nullptr},
                        {"logo", nullptr}};
  // The withdraw methods stay a JSON array because their elements are plain strings; a list of
  // pairs would turn into an object.
  state.userConfig = {{"is_telegram", 0},       {"telegram_discuss_link", nullptr},
                      {"stripe_pk", nullptr},   {"withdraw_methods", {"支付宝", "USDT"}},
                      {"withdraw_close", 0},    {"currency", "CNY"},
                      {"currency_symbol", "¥"}, {"commission_distribution_enable", 0}};
  state.appVersion = {{"windows_version", "1.0.0"}, {"windows_download_url", ""},
                      {"macos_version", "1.0.0"},   {"macos_download_url", ""},
                      {"android_version", "1.0.0"}, {"android_download_url", ""},
                      {"linux_version", "1.0.0"},   {"linux_download_url", ""}};
  return state;
}

void repeatNodes(PanelState& state, int count) {
  const std::vector<DemoNode> seeds = std::move(state.nodes);
  state.nodes.clear();
  if (seeds.empty()) return;
  state.nodes.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    DemoNode node = seeds[static_cast<std::size_t>(i) % seeds.size()];
    node.id = i + 1;
    node.name += " " + std::to_string(i);
    node.port = 20000 + i % 40000;
    state.nodes.push_back(std::move(node));
  }
}

}  // namespace demo_panel
