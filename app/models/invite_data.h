#pragma once
// The referral programme as "user/invite/fetch", "user/invite/details" and
// "user/comm/config" give it: positional statistics, invite codes, the
// commission records, and whether and how commission can be withdrawn.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommissionRecord {
  std::int64_t getAmount = 0;  // fen
  std::int64_t createdAt = 0;  // seconds since the epoch
};

struct InviteData {
  nlohmann::json stat = nlohmann::json::array();  // as the panel sends it
  std::vector<std::string> codes;
  std::vector<CommissionRecord> records;
  nlohmann::json config = nlohmann::json::object();

  // From the three answers' `data`; members of the wrong shape read empty.
  static InviteData fromJson(const nlohmann::json& invites, const nlohmann::json& details,
                             const nlohmann::json& config);

  // Statistic `index` as a whole number; 0 beyond the list, for a text that
  // is no number and for any other kind of value.
  std::int64_t _statInt(std::size_t index) const;
  std::string invitedUsers() const;    // statistic 0 as written
  std::string commissionRate() const;  // statistic 3 with "%"
  std::int64_t totalCommission() const { return _statInt(1); }
  std::int64_t confirmingCommission() const { return _statInt(2); }
  std::int64_t commissionBalance() const { return _statInt(4); }

  bool withdrawClosed() const;
  // The method names; empty when the panel offers none.
  std::vector<std::string> withdrawMethods() const;
};

// The transfer field's whole yuan in fen, when it is at least 1 yuan and
// within `balanceFen`; none otherwise.
std::optional<std::int64_t> transferAmountFen(const std::string& field, std::int64_t balanceFen);

}  // namespace app
