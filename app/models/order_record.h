#pragma once
// One order as the order list and the order page show it ("user/order/fetch"
// items, "user/order/detail"), read leniently: a status that is no integer
// is an unknown state (shown, never paid or cancelled from here), and an
// amount that is no number, or one beyond what fen can hold, is absent.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct OrderRecord {
  // The status of an order whose "status" is present but unreadable.
  static constexpr std::int64_t kUnknownStatus = -1;

  std::string tradeNo;
  std::int64_t status = 0;  // 0 pending, 1 paid, 2 cancelled, 3 completed, 4 credited
  std::int64_t totalAmount = 0;
  std::int64_t createdAt = 0;  // seconds since the epoch; 0 when unknown
  std::string period;
  bool hasPlan = false;
  std::string planName;
  std::int64_t planTransferGb = 0;
  std::optional<std::int64_t> planPrice;  // the plan's price for the order's period
  std::int64_t balanceAmount = 0;
  std::int64_t surplusAmount = 0;
  std::int64_t refundAmount = 0;
  std::int64_t discountAmount = 0;
  std::int64_t bounus = 0;
  std::int64_t getAmount = 0;

  static OrderRecord fromJson(const nlohmann::json& map);

  bool pending() const { return status == 0; }
  bool deposit() const { return period == "deposit"; }
};

// How a state is shown: its label, its colour and the banner's icon.
enum class OrderTone { Pending, Primary, Blue, Grey, Green, Purple };
struct OrderStatusLook {
  const char* labelKey;
  OrderTone chipTone;
  OrderTone bannerTone;
  const char* icon;  // Material Icons ligature
};
OrderStatusLook orderStatusLook(std::int64_t status);

// "2024-03-05 09:07" in local time; "" for 0 (an order without a time).
std::string formatOrderTime(std::int64_t seconds);

}  // namespace app
