/*
 * Turns an account into what the panel says about it: JSON objects for the API, and the Base64
 * text and usage header behind the subscription URL. Nothing here changes the state or reads the
 * clock; callers pass the time in, so the answers built for one request agree with each other.
 * hasUsablePlan() decides whether nodes are listed, and daysUntilReset() feeds both the JSON and
 * the text.
 */
#include "tools/demo_panel/account_views.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "app/platform/base64.h"
#include "tools/demo_panel/billing_views.h"
#include "tools/demo_panel/share_links.h"

namespace demo_panel {
namespace {

using nlohmann::json;

constexpr Seconds kDay = 24 * 60 * 60;

// A missing time becomes null, so the key stays in the object.
json optional(const std::optional<Seconds>& value) {
  return value ? json(*value) : json(nullptr);
}

// Uses the machine's time zone, so one instant can give two dates: 20:00 UTC on 1 January is
// already 2 January at UTC+8. The text is copied before GLib's buffer and the date object are
// released.
std::string localDate(Seconds time) {
  GDateTime* moment = g_date_time_new_from_unix_local(time);
  gchar* text = g_date_time_format(moment, "%Y-%m-%d");
  std::string date = text;
  g_free(text);
  g_date_time_unref(moment);
  return date;
}

std::string gigabytes(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / kGigabyte);
  return text;
}

}  // namespace

// No expiry date means the plan does not run out by time. Both limits are strict: an expiry equal
// to now is expired, and 40 up plus 60 down of 100 is used up.
bool hasUsablePlan(const Account& account, Seconds now) {
  if (!account.planId) return false;
  if (account.expiredAt && *account.expiredAt <= now) return false;
  return account.u + account.d < account.transferEnable;
}

std::optional<int> daysUntilReset(const Account& account, Seconds now) {
  if (!account.trafficResetAt) return std::nullopt;
  const Seconds left = *account.trafficResetAt - now;
  // Rounds up to whole days: 1 second and 86400 seconds both give 1, 86401 gives 2. A reset date
  // already past gives 0, not a negative count.
  return left <= 0 ? 0 : static_cast<int>((left + kDay - 1) / kDay);
}

json userInfo(const Account& account, PanelKind kind) {
  json info = {{"email", account.email},
               {"transfer_enable", account.transferEnable},
               {"device_limit", account.deviceLimit},
               {"last_login_at", account.createdAt},
               {"created_at", account.createdAt},
               {"banned", 0},
               {"remind_expire", 1},
               {"remind_traffic", 1},
               {"expired_at", optional(account.expiredAt)},
               {"balance", account.balance},
               {"commission_balance", account.commissionBalance},
               {"plan_id", account.planId ? json(*account.planId) : json(nullptr)},
               {"discount", nullptr},
               {"commission_rate", account.commissionRate},
               {"telegram_id", nullptr},
               {"uuid", account.uuid},
               {"avatar_url", ""}};
  // Sent as the number 1 or 0, and the key is absent for the other kinds.
  if (kind == PanelKind::XiaoV2Board) info["auto_renewal"] = account.autoRenewal ? 1 : 0;
  return info;
}

json subscribeInfo(const PanelState& state, const Account& account, PanelKind kind,
                   const std::string& siteAddress, Seconds now) {
  json info = {{"plan_id", account.planId ? json(*account.planId) : json(nullptr)},
               {"token", account.token},
               {"expired_at", optional(account.expiredAt)},
               {"u", account.u},
               {"d", account.d},
               {"transfer_enable", account.transferEnable},
               {"device_limit", account.deviceLimit},
               {"email", account.email},
               {"uuid", account.uuid},
               {"alive_ip", 1},
               {"subscribe_url", subscriptionUrl(siteAddress, account)},
               {"allow_new_period", 1}};
  const std::optional<int> resetDays = daysUntilReset(account, now);
  info["reset_day"] = resetDays ? json(*resetDays) : json(nullptr);
  // The lookup may find nothing, in which case "plan" is null while "plan_id" still shows the
  // account's id.
  const Plan* plan = account.planId ? state.findPlan(*account.planId) : nullptr;
  info["plan"] = plan ? planObject(*plan, kind) : json(nullptr);
  return info;
}

std::string subscriptionUrl(const std::string& siteAddress, const Account& account) {
  // The token is inserted unescaped, so it must consist of characters that are valid in a query.
  // Clients can append further parameters with "&".
  return siteAddress + "/sub?token=" + account.token;
}

std::string subscriptionText(const PanelState& state, const Account& account, Seconds now) {
  // Use can exceed the quota: 30 up and 90 down of 100 would leave -20, which is shown as 0.
  const std::int64_t left =
      std::max<std::int64_t>(0, account.transferEnable - account.u - account.d);
  std::string lines = infoLink("剩余流量：" + gigabytes(left), account.uuid) + "\n";
  // Tests for presence, so a reset due now still prints its line with 0 days.
  if (const std::optional<int> days = daysUntilReset(account, now)) {
    lines += infoLink("距离下次重置流量：" + std::to_string(*days) + " 天", account.uuid) + "\n";
  }
  lines += infoLink("套餐到期：" + (account.expiredAt ? localDate(*account.expiredAt) : "长期有效"),
                    account.uuid) +
           "\n";
  // An unusable plan loses its nodes but keeps the facts above, which tell the user why.
  if (hasUsablePlan(account, now)) {
    for (const DemoNode& node : state.nodes) lines += shareLink(node, account.uuid) + "\n";
  }
  return app::base64Encode(lines);
}

// The header has no null, so an account without an expiry date sends "expire=0".
std::string subscriptionUserInfo(const Account& account) {
  return "upload=" + std::to_string(account.u) + "; download=" + std::to_string(account.d) +
         "; total=" + std::to_string(account.transferEnable) +
         "; expire=" + (account.expiredAt ? std::to_string(*account.expiredAt) : "0");
}

}  // namespace demo_panel
