#include "app/models/gift_card_reply.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/models/json_read.h"
#include "app/models/money_format.h"
#include "app/platform/localization.h"

namespace app {

namespace {

// A number member (flags and texts are no rewards), truncated to whole units.
std::optional<std::int64_t> numberOf(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* member = memberOf(object, key);
  if (member == nullptr || !member->is_number()) return std::nullopt;
  return _asInt(*member);
}

std::string textOrEmpty(const nlohmann::json& object, std::string_view key) {
  return textOf(object, key);
}

}  // namespace

std::string _fmtYuan(std::int64_t fen) {
  const std::string text = formatPriceCny(fen);
  constexpr std::string_view kSign = "¥";
  const std::size_t at = text.find(kSign);
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(at + kSign.size());
}

std::string _xiaoSuccessMessage(const nlohmann::json& data) {
  const std::int64_t type = numberOf(data, "type").value_or(0);
  switch (type) {
    case 1:
      return tr("redeem.success_balance", _fmtYuan(numberOf(data, "value").value_or(0)));
    case 2:
      return tr("redeem.success_duration", textOrEmpty(data, "value"));
    case 3:
      return tr("redeem.success_traffic", textOrEmpty(data, "value"));
    case 4:
      return tr("redeem.success_reset");
    case 5:
      return tr("redeem.success_plan", textOrEmpty(data, "value"));
    default:
      return tr("redeem.success_other", textOrEmpty(data, "value"));
  }
}

std::string _xboardSuccessMessage(const nlohmann::json& data) {
  const nlohmann::json* rewards = memberOf(data, "rewards");
  if (rewards == nullptr || !rewards->is_object()) return tr("redeem.success_other", "");
  if (const nlohmann::json* plan = memberOf(*rewards, "plan_id"); plan && !plan->is_null()) {
    if (!plan->is_number() || _asInt(*plan).value_or(1) != 0) {
      return tr("redeem.success_plan", textOrEmpty(*rewards, "plan_validity_days"));
    }
  }
  std::vector<std::string> parts;
  if (const auto balance = numberOf(*rewards, "balance"); balance && *balance > 0) {
    parts.push_back(tr("redeem.reward_balance", _fmtYuan(*balance)));
  }
  if (const auto devices = numberOf(*rewards, "device_limit"); devices && *devices > 0) {
    parts.push_back(tr("redeem.reward_device_limit", *devices));
  }
  if (const auto days = numberOf(*rewards, "expire_days"); days && *days > 0) {
    parts.push_back(tr("redeem.reward_expire_days", *days));
  }
  if (const nlohmann::json* bytes = memberOf(*rewards, "transfer_enable");
      bytes && bytes->is_number() && bytes->get<double>() > 0) {
    char megabytes[64];
    std::snprintf(megabytes, sizeof megabytes, "%.2f", bytes->get<double>() / 1024 / 1024);
    parts.push_back(tr("redeem.reward_traffic", std::string(megabytes)));
  }
  if (const nlohmann::json* reset = memberOf(*rewards, "reset_package");
      reset && (*reset == true || (reset->is_number() && reset->get<double>() == 1))) {
    parts.push_back(tr("redeem.reward_reset"));
  }
  if (parts.empty()) return tr("redeem.success_other", "");
  const std::string separator = tr("redeem.reward_sep");
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return tr("redeem.success_aggregate", joined);
}

std::optional<std::string> knownGiftCardRefusal(const std::string& panelMessage) {
  static const std::pair<std::string_view, const char*> kRefusals[] = {
      {"The gift card does not exist", "redeem.error_not_exist"},
      {"Gift card does not exist", "redeem.error_not_exist"},
      {"The gift card is not yet valid", "redeem.error_not_valid"},
      {"Gift card is not yet valid", "redeem.error_not_valid"},
      {"The gift card has expired", "redeem.error_expired"},
      {"Gift card has expired", "redeem.error_expired"},
      {"The gift card usage limit has been reached", "redeem.error_limit_reached"},
      {"Gift card usage limit reached", "redeem.error_limit_reached"},
      {"The gift card has already been used by this user", "redeem.error_already_used"},
      {"Gift card has already been used", "redeem.error_already_used"},
      {"Giftcard cannot be empty", "redeem.error_empty"},
      {"Code cannot be empty", "redeem.error_empty"},
  };
  for (const auto& [message, key] : kRefusals) {
    if (panelMessage == message) return tr(key);
  }
  return std::nullopt;
}

}  // namespace app
