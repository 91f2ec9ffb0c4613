#pragma once
// One payment method (an item of "user/order/getPaymentMethod").
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct PaymentData {
  std::int64_t id = 0;
  std::string name;
  std::optional<double> handlingFeeFixed;    // fen
  std::optional<double> handlingFeePercent;  // percent

  // Throws FormatError when "id" is present and not an integer.
  static PaymentData fromJson(const nlohmann::json& map);
  // The handling fee on `amount` fen, in fen.
  std::int64_t totalFee(std::int64_t amount) const;
};

}  // namespace app
