#include "app/models/invite_data.h"

#include "app/models/json_read.h"
#include "app/models/text_trim.h"

namespace app {

namespace {

std::int64_t wholeOrZero(const nlohmann::json& value) {
  if (value.is_boolean()) return 0;
  return _asInt(value).value_or(0);
}

}  // namespace

InviteData InviteData::fromJson(const nlohmann::json& invites, const nlohmann::json& details,
                                const nlohmann::json& config) {
  InviteData data;
  if (const nlohmann::json* stat = memberOf(invites, "stat"); stat && stat->is_array()) {
    data.stat = *stat;
  }
  if (const nlohmann::json* codes = memberOf(invites, "codes"); codes && codes->is_array()) {
    for (const nlohmann::json& entry : *codes) {
      const std::string code = entry.is_object() ? textOf(entry, "code") : textOf(entry);
      if (code.empty() || code == "null") continue;
      data.codes.push_back(code);
    }
  }
  for (const nlohmann::json& record : listOfObjects(details)) {
    const nlohmann::json* amount = memberOf(record, "get_amount");
    const nlohmann::json* created = memberOf(record, "created_at");
    data.records.push_back({amount && amount->is_number() ? wholeOrZero(*amount) : 0,
                            created && created->is_number() ? wholeOrZero(*created) : 0});
  }
  if (config.is_object()) data.config = config;
  return data;
}

std::int64_t InviteData::_statInt(std::size_t index) const {
  if (index >= stat.size()) return 0;
  const nlohmann::json& value = stat[index];
  if (!value.is_number() && !value.is_string()) return 0;
  return wholeOrZero(value);
}

std::string InviteData::invitedUsers() const {
  return stat.empty() ? "0" : textOf(stat[0]);
}

std::string InviteData::commissionRate() const {
  return stat.size() < 4 ? "0%" : textOf(stat[3]) + "%";
}

bool InviteData::withdrawClosed() const {
  const nlohmann::json* closed = memberOf(config, "withdraw_close");
  return closed && closed->is_number_integer() && closed->get<std::int64_t>() == 1;
}

std::vector<std::string> InviteData::withdrawMethods() const {
  std::vector<std::string> names;
  const nlohmann::json* methods = memberOf(config, "withdraw_methods");
  if (methods == nullptr || !methods->is_array()) return names;
  for (const nlohmann::json& method : *methods) names.push_back(textOf(method));
  return names;
}

std::optional<std::int64_t> transferAmountFen(const std::string& field, std::int64_t balanceFen) {
  const std::optional<std::int64_t> yuan = _asInt(nlohmann::json(std::string(trimmed(field))));
  // Beyond this the product in fen would not fit.
  constexpr std::int64_t kMaxYuan = INT64_MAX / 100;
  if (!yuan || *yuan < 1 || *yuan > kMaxYuan || *yuan * 100 > balanceFen) return std::nullopt;
  return *yuan * 100;
}

}  // namespace app
