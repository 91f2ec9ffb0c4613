#pragma once
// The money fields of one order ("user/order/detail"), in fen.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace app {

struct OrderDetail {
  std::optional<std::int64_t> totalAmount;    // left to pay
  std::optional<std::int64_t> balanceAmount;  // paid from the balance
  std::optional<std::int64_t> surplusAmount;  // credit from the current plan
  std::optional<std::int64_t> refundAmount;
  std::optional<std::int64_t> bounus;         // deposit bonus
  std::optional<std::int64_t> getAmount;      // credited by a deposit

  static OrderDetail fromJson(const nlohmann::json& map);
};

}  // namespace app
