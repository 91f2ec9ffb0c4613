#pragma once
// Everything the demo panel knows, in memory. Tests reach into it to change
// the world between requests (move a node, expire a plan); the answers are
// rendered from it on every request.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace demo_panel {

using Fen = std::int64_t;      // 1/100 yuan
using Seconds = std::int64_t;  // since the epoch

inline constexpr std::int64_t kGigabyte = 1024LL * 1024 * 1024;

// One proxy server of the subscription, independent of the panel layout it
// is rendered in.
struct DemoNode {
  int id = 0;
  std::string name;
  std::string protocol;  // "vmess", "vless", "trojan", "shadowsocks", "hysteria2", "anytls"
  std::string host = "127.0.0.1";
  int port = 0;
  std::string network = "tcp";  // "tcp", "ws", "grpc"
  std::string path;             // ws path
  std::string hostHeader;       // ws Host header
  std::string serviceName;      // grpc
  int tls = 0;                  // 0 none, 1 TLS, 2 REALITY
  std::string serverName;
  bool allowInsecure = false;
  std::string fingerprint;
  std::string realityPublicKey;
  std::string realityShortId;
  std::string flow;
  std::string cipher;        // shadowsocks
  std::string obfsPassword;  // hysteria2 salamander; empty: no obfuscation
  std::string portHopping;   // hysteria2 extra port range, e.g. "30000-30100"
  Seconds createdAt = 0;     // also keys the shadowsocks 2022 server password
  std::string rate = "1";
  std::vector<std::string> tags;
};

struct Plan {
  int id = 0;
  std::string name;
  std::string content;  // HTML, markdown, a JSON feature list or plain text
  std::int64_t transferGb = 0;
  int deviceLimit = 0;
  bool show = true;
  bool renew = true;
  int sort = 0;
  // By period key ("month_price" … "onetime_price", "reset_price"); a
  // missing key is a period the plan does not sell.
  std::map<std::string, Fen> prices;
};

struct Order {
  std::string tradeNo;
  int planId = 0;
  std::string period;  // a price key, or "deposit"
  int status = 0;      // 0 pending, 1 processing, 2 cancelled, 3 completed, 4 credited
  int type = 1;        // 1 new, 2 renewal, 3 upgrade, 4 traffic reset
  Fen totalAmount = 0;
  Fen balanceAmount = 0;
  Fen surplusAmount = 0;
  Fen refundAmount = 0;
  Fen discountAmount = 0;
  Fen handlingAmount = 0;
  Fen bounus = 0;  // the panel's spelling
  Fen getAmount = 0;
  std::optional<int> couponId;
  std::optional<int> paymentId;
  Seconds createdAt = 0;
  Seconds updatedAt = 0;
};

struct TicketMessage {
  int id = 0;
  bool fromUser = true;
  std::string text;
  Seconds createdAt = 0;
};

struct Ticket {
  int id = 0;
  std::string subject;
  int level = 0;
  bool closed = false;
  bool awaitingStaff = true;  // the last word is the user's
  Seconds createdAt = 0;
  Seconds updatedAt = 0;
  std::vector<TicketMessage> messages;
};

struct InviteCode {
  int id = 0;
  std::string code;
  int pv = 0;
  Seconds createdAt = 0;
};

struct CommissionRecord {
  int id = 0;
  std::string tradeNo;
  Fen orderAmount = 0;
  Fen getAmount = 0;
  Seconds createdAt = 0;
};

struct TrafficRecord {
  std::int64_t u = 0;
  std::int64_t d = 0;
  Seconds recordAt = 0;
  nlohmann::json serverRate = "1.00";  // the panel sends text or a number
};

struct Account {
  int id = 0;
  std::string email;
  std::string password;
  std::string uuid;
  std::string token;  // the subscription token
  Fen balance = 0;
  Fen commissionBalance = 0;
  Fen pendingCommission = 0;
  int commissionRate = 10;  // percent
  int invitedUsers = 0;
  bool autoRenewal = false;
  std::optional<int> planId;
  std::optional<Seconds> expiredAt;  // none: never expires
  std::int64_t u = 0;
  std::int64_t d = 0;
  std::int64_t transferEnable = 0;  // bytes
  std::optional<Seconds> trafficResetAt;
  int deviceLimit = 3;
  Seconds createdAt = 0;
  std::vector<Order> orders;  // newest first
  std::vector<Ticket> tickets;
  std::vector<InviteCode> inviteCodes;
  std::vector<CommissionRecord> commissions;
  std::vector<TrafficRecord> trafficLog;  // newest first
  std::set<std::string> redeemedGiftCards;
};

struct PaymentMethod {
  int id = 0;
  std::string name;
  std::string payment;  // the gateway's code name
  // As the panel stores them: a number, a numeric text or null.
  nlohmann::json handlingFeeFixed;    // fen
  nlohmann::json handlingFeePercent;  // percent
};

struct Coupon {
  int id = 0;
  std::string code;
  std::string name;
  int type = 1;  // 1 fixed amount in fen, 2 percent
  std::int64_t value = 0;
  std::optional<std::vector<std::string>> limitPeriod;
  std::optional<std::vector<int>> limitPlanIds;
  std::optional<int> limitUse;
  Seconds startedAt = 0;
  Seconds endedAt = 0;
};

struct GiftCardRewards {
  Fen balance = 0;
  int expireDays = 0;
  std::int64_t trafficBytes = 0;
  int deviceLimit = 0;
  bool resetTraffic = false;
  int planId = 0;
  int planDays = 0;
};

struct GiftCard {
  std::string code;
  std::string name;
  GiftCardRewards rewards;
  Seconds startedAt = 0;
  Seconds endedAt = 0;
  std::optional<int> limitUse;
  int used = 0;
};

struct Notice {
  int id = 0;
  std::string title;
  std::string content;
  nlohmann::json show = 1;  // the panel sends 1, 0 or a boolean
  std::optional<std::string> imgUrl;
  std::vector<std::string> tags;
  Seconds createdAt = 0;
};

// A tier of the deposit bonus: deposits of at least `minimum` earn `percent`.
struct DepositBonus {
  Fen minimum = 0;
  int percent = 0;
};

struct PanelState {
  std::vector<Account> accounts;
  std::vector<Plan> plans;
  std::vector<DemoNode> nodes;  // in the order the panel lists them
  std::vector<Notice> notices;
  std::vector<PaymentMethod> paymentMethods;
  std::vector<Coupon> coupons;
  std::vector<GiftCard> giftCards;
  std::vector<DepositBonus> depositBonuses;  // highest minimum first
  nlohmann::json publicConfig;               // guest/comm/config
  nlohmann::json userConfig;                 // user/comm/config
  nlohmann::json appVersion;                 // client/app/getVersion
  int maxInviteCodes = 5;
  Fen minimumWithdrawal = 10000;
  std::map<std::string, int> sessions;            // credential → account id
  std::map<std::string, std::string> emailCodes;  // e-mail → last code sent
  int nextId = 1000;                              // for everything created at run time

  Account* findAccount(int id);
  Account* findAccountByEmail(const std::string& email);
  const Plan* findPlan(int id) const;
};

}  // namespace demo_panel
