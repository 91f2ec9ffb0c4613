#pragma once
// The answer of a coupon check ("user/coupon/check").
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CouponData {
  std::int64_t type = 1;              // 1: a fixed amount off (fen); else percent off
  std::optional<std::int64_t> value;  // fen for type 1, percent otherwise
  std::optional<std::vector<std::string>> limitPeriod;  // absent: every period

  // Throws FormatError when "type" is not an integer or "value" not a number.
  static CouponData fromJson(const nlohmann::json& map);
  // The discount on `amount` fen, in fen.
  std::int64_t discountAmount(std::int64_t amount) const;
};

}  // namespace app
