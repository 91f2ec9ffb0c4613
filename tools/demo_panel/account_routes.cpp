// The user's account, subscription, nodes, notices, traffic log and the
// client version document.
#include "tools/demo_panel/account_views.h"
#include "tools/demo_panel/node_layouts.h"
#include "tools/demo_panel/panel_routes.h"

namespace demo_panel {
namespace {

using nlohmann::json;

json info(RouteCall& call) {
  return ok(userInfo(call.user(), call.options.kind));
}

// Answers true whether or not anything changed; a request without the field leaves the setting as
// it was.
json update(RouteCall& call) {
  // Only XiaoV2Board knows auto-renewal; the other kinds ignore the field.
  if (call.options.kind == PanelKind::XiaoV2Board) {
    // Tests whether the field is present, not its value, so a 0 gets through and turns renewal
    // off.
    if (const auto renewal = intField(call, "auto_renewal")) {
      if (*renewal != 0 && *renewal != 1) throw PanelError(422, "参数 auto_renewal 无效");
      call.user().autoRenewal = *renewal == 1;
    }
  }
  return ok(true);
}

// Both checks come before the assignment, so a refused request leaves the old password in place.
// Existing sessions are not touched here.
json changePassword(RouteCall& call) {
  const std::string oldPassword = requireText(call, "old_password");
  const std::string newPassword = requireText(call, "new_password");
  if (oldPassword != call.user().password) throw PanelError(400, "旧密码有误");
  // Counts bytes, not characters: seven ASCII letters are refused, eight pass, and three Chinese
  // characters in UTF-8 make nine.
  if (newPassword.size() < 8) throw PanelError(422, "密码必须大于8个字符");
  call.user().password = newPassword;
  return ok(true);
}

json subscribe(RouteCall& call) {
  return ok(subscribeInfo(call.state, call.user(), call.options.kind, call.siteAddress, call.now));
}

// Only a usable plan lists servers, as on a real panel.
json servers(RouteCall& call) {
  // Starting from an array makes an unusable plan answer [] where a default json value would be
  // null.
  json list = json::array();
  if (hasUsablePlan(call.user(), call.now)) {
    for (const DemoNode& node : call.state.nodes) {
      list.push_back(nodeObject(node, call.user().uuid, call.options.kind));
    }
  }
  return ok(list);
}

// Hidden notices are listed too, with their "show" flag, so the client's
// own filter has work to do.
json notices(RouteCall& call) {
  json list = json::array();
  for (const Notice& notice : call.state.notices) {
    json object = {{"id", notice.id},
                   {"title", notice.title},
                   {"content", notice.content},
                   {"show", notice.show},
                   {"tags", notice.tags},
                   {"created_at", notice.createdAt},
                   {"updated_at", notice.createdAt}};
    // The key is left out altogether when the notice has no image, not sent as null.
    if (notice.imgUrl) object["img_url"] = *notice.imgUrl;
    list.push_back(object);
  }
  json answer = ok(list);
  // Sits at the top level of the answer and counts the hidden notices too.
  answer["total"] = list.size();
  return answer;
}

// Lists the records in the order the account stores them; an empty log answers [].
json trafficLog(RouteCall& call) {
  json list = json::array();
  for (const TrafficRecord& record : call.user().trafficLog) {
    list.push_back({{"user_id", call.user().id},
                    {"u", record.u},
                    {"d", record.d},
                    {"record_at", record.recordAt},
                    {"server_rate", record.serverRate}});
  }
  return ok(list);
}

// Asked with the subscription token, not the session.
json appVersion(RouteCall& call) {
  const std::string token = textField(call, "token");
  for (const Account& account : call.state.accounts) {
    // The empty check keeps a request without a token from matching an account whose own token is
    // empty.
    if (!token.empty() && account.token == token) return ok(call.state.appVersion);
  }
  throw PanelError(403, "token is error");
}

}  // namespace

// Each entry gives the method, whether a session is required, the panel kinds that have the route
// (an empty list means all of them) and the handler. Keys are matched against what is left of the
// path once the API prefix is cut off. Handlers that use call.user() must be registered with true,
// because the account is looked up just for those routes.
void addAccountRoutes(RouteTable& table) {
  table["user/info"] = {"GET", true, {}, info};
  table["user/update"] = {"POST", true, {}, update};
  table["user/changePassword"] = {"POST", true, {}, changePassword};
  table["user/getSubscribe"] = {"GET", true, {}, subscribe};
  table["user/server/fetch"] = {"GET", true, {}, servers};
  table["user/notice/fetch"] = {"GET", true, {}, notices};
  table["user/stat/getTrafficLog"] = {"GET", true, {}, trafficLog};
  table["user/comm/config"] = {
      "GET", true, {}, [](RouteCall& call) { return ok(call.state.userConfig); }};
  // Registered without a session because the handler checks the subscription token itself.
  table["client/app/getVersion"] = {"GET", false, {}, appVersion};
}

}  // namespace demo_panel
