#include "app/screens/auth/panel_sign_in.h"

#include <optional>
#include <stdexcept>

#include "app/models/json_read.h"
#include "app/services/request.h"

namespace app {

namespace {

// Goes to the log only: the user sees the screen's general failure text.
constexpr char kNoToken[] = "服务端未返回有效的 auth_data";

// The session token of a sign-in answer's `data`: its "auth_data", or its
// "token" when the panel leaves "auth_data" out or null.
std::string sessionTokenOf(const std::optional<nlohmann::json>& data) {
  const nlohmann::json* token = nullptr;
  if (data) {
    token = memberOf(*data, "auth_data");
    if (token == nullptr || token->is_null()) token = memberOf(*data, "token");
  }
  if (token == nullptr || !token->is_string() || token->get_ref<const std::string&>().empty()) {
    throw std::runtime_error(kNoToken);
  }
  return token->get<std::string>();
}

}  // namespace

Task<void> signInToPanel(PanelSession& panel, std::string email, std::string password) {
  Task<HttpResponse> request =
      panel.client().post("passport/auth/login", {{"email", email}, {"password", password}});
  const HttpResponse response = co_await request;
  Task<void> saving = panel.saveAuthToken(sessionTokenOf(extractData(response)));
  co_await saving;
}

}  // namespace app
