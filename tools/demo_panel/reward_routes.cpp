// Gift cards, invitations and the commission: transfer and withdrawal.
#include <glib.h>

#include <algorithm>
#include <numeric>

#include "tools/demo_panel/order_book.h"
#include "tools/demo_panel/panel_routes.h"

namespace demo_panel {
namespace {

using nlohmann::json;

constexpr Seconds kDay = 24 * 60 * 60;

// The two dialects word the same refusals differently.
struct GiftCardMessages {
  const char* empty;
  const char* missing;
  const char* notYetValid;
  const char* expired;
  // The card's limit over all accounts is reached, unlike alreadyUsed, which concerns the current
  // account alone.
  const char* usedUp;
  const char* alreadyUsed;
};

// The texts are matched to the fields by position, so reordering the struct means reordering both
// tables.
constexpr GiftCardMessages kXBoardMessages = {"Code cannot be empty",
                                              "The gift card does not exist",
                                              "The gift card is not yet valid",
                                              "The gift card has expired",
                                              "The gift card usage limit has been reached",
                                              "The gift card has already been used by this user"};

constexpr GiftCardMessages kXiaoMessages = {
    "Giftcard cannot be empty", "Gift card does not exist",      "Gift card is not yet valid",
    "Gift card has expired",    "Gift card usage limit reached", "Gift card has already been used"};

// Runs every check without changing anything, and the first one that fails decides the message.
// Returns a reference to the card in the state, so that applyRewards can count its use there.
GiftCard& redeemableCard(RouteCall& call, const std::string& code, const GiftCardMessages& says) {
  if (code.empty()) throw PanelError(422, says.empty);
  const auto card = std::find_if(call.state.giftCards.begin(), call.state.giftCards.end(),
                                 [&](const GiftCard& c) { return c.code == code; });
  if (card == call.state.giftCards.end()) throw PanelError(400, says.missing);
  // Both ends of the period are inclusive: a card can be redeemed at exactly startedAt and at
  // exactly endedAt.
  if (call.now < card->startedAt) throw PanelError(400, says.notYetValid);
  if (call.now > card->endedAt) throw PanelError(400, says.expired);
  // No limit means unlimited use. With a limit of 1, the card is refused once used has reached 1.
  if (card->limitUse && card->used >= *card->limitUse) throw PanelError(400, says.usedUp);
  if (call.user().redeemedGiftCards.contains(code)) throw PanelError(400, says.alreadyUsed);
  return *card;
}

// Expects a card that redeemableCard has accepted, as it checks nothing itself. The simple rewards
// are added first and the plan comes last, because the plan sets values instead of adding to them.
void applyRewards(RouteCall& call, GiftCard& card) {
  Account& account = call.user();
  const GiftCardRewards& rewards = card.rewards;
  account.balance += rewards.balance;
  account.transferEnable += rewards.trafficBytes;
  account.deviceLimit += rewards.deviceLimit;
  if (rewards.resetTraffic) account.u = account.d = 0;
  // An account without an expiry never expires, so extra days would only shorten it and are
  // skipped.
  if (rewards.expireDays > 0 && account.expiredAt) {
    // Counts from the later of the expiry and now. With 5 days left, a 30-day card gives 35 days;
    // on an account that has already expired it gives 30 days from now.
    account.expiredAt = std::max(*account.expiredAt, call.now) + rewards.expireDays * kDay;
  }
  // A planId of 0 means the card has no plan reward, and an id without a matching plan is skipped
  // as well.
  if (const Plan* plan = rewards.planId ? call.state.findPlan(rewards.planId) : nullptr) {
    account.planId = plan->id;
    account.expiredAt = call.now + rewards.planDays * kDay;
    account.trafficResetAt = addMonths(call.now, 1);
    // Replaces the allowance, including traffic added above: a card with 10 GB and a 100 GB plan
    // leaves 100 GB.
    account.transferEnable = plan->transferGb * kGigabyte;
    account.u = account.d = 0;
  }
  // These two records are what redeemableCard tests next time: the total count against limitUse,
  // and the code against this account's set.
  ++card.used;
  account.redeemedGiftCards.insert(card.code);
}

// Lists just the rewards the card really has, leaving out zero amounts. Reading them after
// applyRewards is fine because that changes the card's use count and not its rewards.
json xboardRedeem(RouteCall& call) {
  GiftCard& card = redeemableCard(call, textField(call, "code"), kXBoardMessages);
  applyRewards(call, card);
  const GiftCardRewards& r = card.rewards;
  json rewards = json::object();
  if (r.balance) rewards["balance"] = r.balance;
  if (r.trafficBytes) rewards["transfer_enable"] = r.trafficBytes;
  if (r.expireDays) rewards["expire_days"] = r.expireDays;
  if (r.deviceLimit) rewards["device_limit"] = r.deviceLimit;
  if (r.resetTraffic) rewards["reset_package"] = true;
  if (r.planId) {
    rewards["plan_id"] = r.planId;
    rewards["plan_validity_days"] = r.planDays;
  }
  return ok({{"message", "兑换成功"},
             {"rewards", rewards},
             {"invite_rewards", nullptr},
             {"template_name", card.name}});
}

// XiaoV2Board reports one reward: 1 balance (fen), 2 days, 3 traffic (GB),
// 4 traffic reset, 5 a plan (days).
json xiaoRedeem(RouteCall& call) {
  GiftCard& card = redeemableCard(call, textField(call, "giftcard"), kXiaoMessages);
  applyRewards(call, card);
  const GiftCardRewards& r = card.rewards;
  json answer;
  // All rewards have been applied by now, but only the first match is reported. A card with 500
  // fen and 30 days answers type 1 with value 500.
  if (r.planId) {
    answer = {{"type", 5}, {"value", r.planDays}};
  } else if (r.balance) {
    answer = {{"type", 1}, {"value", r.balance}};
  } else if (r.expireDays) {
    answer = {{"type", 2}, {"value", r.expireDays}};
  } else if (r.trafficBytes) {
    // Whole gigabytes, rounded down: 1.5 GB is reported as 1.
    answer = {{"type", 3}, {"value", r.trafficBytes / kGigabyte}};
  } else {
    answer = {{"type", 4}, {"value", nullptr}};
  }
  return ok(answer);
}

json invites(RouteCall& call) {
  const Account& account = call.user();
  json codes = json::array();
  for (const InviteCode& code : account.inviteCodes) {
    codes.push_back({{"id", code.id},
                     {"user_id", account.id},
                     {"code", code.code},
                     {"pv", code.pv},
                     {"status", 0},
                     {"created_at", code.createdAt},
                     {"updated_at", code.createdAt}});
  }
  // The start value is a Fen so that the sum is kept in 64 bits; a plain 0 would make it an int.
  const Fen earned = std::accumulate(
      account.commissions.begin(), account.commissions.end(), Fen{0},
      [](Fen sum, const CommissionRecord& record) { return sum + record.getAmount; });
  // Positional: invited users, total commission, awaiting confirmation,
  // rate in percent, commission balance.
  const json stat = {account.invitedUsers, earned, account.pendingCommission,
                     account.commissionRate, account.commissionBalance};
  return ok({{"codes", codes}, {"stat", stat}});
}

// Refuses once the account holds maxInviteCodes codes, so with a limit of 5 the sixth request
// fails.
json newInviteCode(RouteCall& call) {
  Account& account = call.user();
  if (static_cast<int>(account.inviteCodes.size()) >= call.state.maxInviteCodes) {
    throw PanelError(400, "已达到创建数量上限");
  }
  // Four random bytes give eight hexadecimal digits, which are then put in upper case
  // independently of the locale.
  std::string code = randomHex(4);
  std::transform(code.begin(), code.end(), code.begin(), g_ascii_toupper);
  // Filled by position: id, code, a view count of 0 and the creation time.
  account.inviteCodes.push_back({call.state.nextId++, code, 0, call.now});
  return ok(true);
}

json commissionDetails(RouteCall& call) {
  const auto& records = call.user().commissions;
  // Pages count from 1, and smaller numbers are read as page 1. The page size is kept within 1 to
  // 100, so 500 becomes 100.
  const std::int64_t page = std::max<std::int64_t>(1, intField(call, "current").value_or(1));
  const std::int64_t size =
      std::clamp<std::int64_t>(intField(call, "page_size").value_or(10), 1, 100);
  json list = json::array();
  // Page 2 with size 10 starts at index 10 and stops after index 19 or at the last record. A page
  // beyond the end gives an empty list.
  for (std::size_t i = (page - 1) * size; i < records.size() && list.size() < std::size_t(size);
       ++i) {
    const CommissionRecord& record = records[i];
    list.push_back({{"id", record.id},
                    {"trade_no", record.tradeNo},
                    {"order_amount", record.orderAmount},
                    {"get_amount", record.getAmount},
                    {"created_at", record.createdAt}});
  }
  json answer = ok(list);
  // Counts all records, not just this page, so the client can work out how many pages there are.
  // It stands beside data in the envelope, hence it is added after ok.
  answer["total"] = records.size();
  return answer;
}

json transfer(RouteCall& call) {
  const Fen amount = requireInt(call, "transfer_amount");
  Account& account = call.user();
  // Without this, a negative amount would pass the next check and move money from the balance into
  // the commission.
  if (amount <= 0) throw PanelError(422, "参数 transfer_amount 无效");
  if (amount > account.commissionBalance) throw PanelError(400, "推广佣金余额不足");
  // Both refusals come before this point, so the two balances change together or not at all, and
  // their sum stays the same.
  account.commissionBalance -= amount;
  account.balance += amount;
  return ok(true);
}

// A withdrawal is a ticket to the staff; the commission stays until they
// pay it out.
json withdraw(RouteCall& call) {
  const std::string method = requireText(call, "withdraw_method");
  const std::string destination = requireText(call, "withdraw_account");
  const json& config = call.state.userConfig;
  if (config.value("withdraw_close", 0) == 1) throw PanelError(400, "不支持提现");
  // Without a configured list no method matches, and every withdrawal is refused.
  const json methods = config.value("withdraw_methods", json::array());
  if (std::find(methods.begin(), methods.end(), json(method)) == methods.end()) {
    throw PanelError(422, "提现方式不支持");
  }
  Account& account = call.user();
  // A commission equal to the minimum is enough. The message shows yuan, so 10000 fen reads as
  // "100CNY".
  if (account.commissionBalance < call.state.minimumWithdrawal) {
    throw PanelError(400, "当前系统要求的提现门槛佣金需要为" +
                              std::to_string(call.state.minimumWithdrawal / 100) + "CNY");
  }
  // Fields not named here keep their defaults, which leaves the ticket open and awaiting staff.
  Ticket ticket{.id = call.state.nextId++,
                .subject = "[提现申请] 本工单由系统发出",
                .level = 2,
                .createdAt = call.now,
                .updatedAt = call.now};
  // The message takes its own id from the shared counter, after the ticket's: ticket 1000 would
  // hold message 1001. It is marked as written by the user.
  ticket.messages.push_back(
      {call.state.nextId++, true, "提现方式：" + method + "\n提现账号：" + destination, call.now});
  account.tickets.push_back(ticket);
  return ok(true);
}

}  // namespace

// The two gift-card routes each name a single panel kind because their field names and answers
// differ; V2Board is listed for neither. The remaining routes serve every kind. Sign-in is needed
// throughout, as the handlers work on call.user().
void addRewardRoutes(RouteTable& table) {
  table["user/gift-card/redeem"] = {"POST", true, {PanelKind::XBoard}, xboardRedeem};
  table["user/redeemgiftcard"] = {"POST", true, {PanelKind::XiaoV2Board}, xiaoRedeem};
  table["user/invite/fetch"] = {"GET", true, {}, invites};
  table["user/invite/save"] = {"GET", true, {}, newInviteCode};
  table["user/invite/details"] = {"GET", true, {}, commissionDetails};
  table["user/transfer"] = {"POST", true, {}, transfer};
  table["user/ticket/withdraw"] = {"POST", true, {}, withdraw};
}

}  // namespace demo_panel
