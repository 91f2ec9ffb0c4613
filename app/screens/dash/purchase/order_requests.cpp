#include "app/screens/dash/purchase/order_requests.h"

#include <exception>

#include "app/models/json_read.h"
#include "app/platform/format_error.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {

// `data` of the answer, null when it has none.
nlohmann::json dataOf(const HttpResponse& response) {
  return extractData(response).value_or(nlohmann::json());
}

// A status that is missing or not an integer, such as the string "0", does not count as unpaid, so
// a doubtful order is not cancelled.
bool isUnpaid(const nlohmann::json& order) {
  const nlohmann::json* status = memberOf(order, "status");
  return status != nullptr && status->is_number_integer() && status->get<std::int64_t>() == 0;
}

}  // namespace

// "user/order/save" with `body`: the new order's trade number.
static Task<std::string> postOrder(HttpClient panel, nlohmann::json body);

Task<std::optional<CouponData>> checkCoupon(HttpClient panel, std::string code, std::int64_t planId) {
  Task<HttpResponse> request =
      panel.post("user/coupon/check", {{"code", code}, {"plan_id", planId}});
  const HttpResponse response = co_await request;
  const nlohmann::json data = dataOf(response);
  if (!data.is_object()) co_return std::nullopt;
  co_return CouponData::fromJson(data);
}

Task<void> cancelUnpaidOrders(HttpClient panel) {
  try {
    Task<HttpResponse> listing = panel.get("user/order/fetch");
    const HttpResponse response = co_await listing;
    const nlohmann::json orders = dataOf(response);
    for (const nlohmann::json& order : listOfObjects(orders)) {
      if (!isUnpaid(order)) continue;
      const std::string tradeNo = textOf(order, "trade_no");
      if (tradeNo.empty()) continue;
      Task<HttpResponse> cancelling =
          panel.post("user/order/cancel", {{"trade_no", tradeNo}});
      co_await cancelling;
    }
  } catch (const std::exception& e) {
    appLogger.debug(std::string("[Purchase] clearing unpaid orders stopped: ") + e.what());
  }
}

Task<std::string> saveOrder(HttpClient panel, std::int64_t planId, std::string period,
                            std::optional<std::string> couponCode) {
  nlohmann::json body = {{"plan_id", planId}, {"period", period}};
  if (couponCode) body["coupon_code"] = *couponCode;
  Task<std::string> saving = postOrder(std::move(panel), std::move(body));
  co_return co_await saving;
}

Task<std::string> saveDepositOrder(HttpClient panel, std::int64_t amount) {
  Task<std::string> saving =
      postOrder(std::move(panel), {{"plan_id", 0}, {"period", "deposit"}, {"deposit_amount", amount}});
  co_return co_await saving;
}

static Task<std::string> postOrder(HttpClient panel, nlohmann::json body) {
  Task<HttpResponse> request = panel.post("user/order/save", std::move(body));
  const HttpResponse response = co_await request;
  const nlohmann::json data = dataOf(response);
  if (!data.is_string()) throw FormatError("the panel answered the order without a trade number");
  co_return data.get<std::string>();
}

Task<OrderDetail> fetchOrderDetail(HttpClient panel, std::string tradeNo) {
  Task<HttpResponse> request = panel.get("user/order/detail", {{"trade_no", tradeNo}});
  const HttpResponse response = co_await request;
  const nlohmann::json data = dataOf(response);
  if (!data.is_object()) throw FormatError("the panel answered an order detail that is no object");
  co_return OrderDetail::fromJson(data);
}

Task<std::vector<PaymentData>> fetchPaymentMethods(HttpClient panel, bool logAnswer) {
  Task<HttpResponse> request = panel.get("user/order/getPaymentMethod");
  const HttpResponse response = co_await request;
  const nlohmann::json data = dataOf(response);
  // Panel texts may hold broken UTF-8, which must not fail the purchase.
  if (logAnswer) {
    appLogger.info("Fetched payment methods: " +
                   data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  if (!data.is_array() && !data.is_null()) {
    throw FormatError("the panel answered payment methods that are no list");
  }
  std::vector<PaymentData> methods;
  for (const nlohmann::json& method : listOfObjects(data)) {
    methods.push_back(PaymentData::fromJson(method));
  }
  co_return methods;
}

Task<nlohmann::json> checkoutOrder(HttpClient panel, std::string tradeNo, std::int64_t methodId) {
  Task<HttpResponse> request =
      panel.post("user/order/checkout", {{"trade_no", tradeNo}, {"method", methodId}});
  const HttpResponse response = co_await request;
  co_return dataOf(response);
}

}  // namespace app
