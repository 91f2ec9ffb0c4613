// Public settings, sign-in, registration, verification codes and password
// reset.
#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "tools/demo_panel/panel_routes.h"

namespace demo_panel {
namespace {

using nlohmann::json;

constexpr std::size_t kMinimumPassword = 8;

// Throws instead of returning a result, so callers must run it before they store the password.
void checkPassword(const std::string& password) {
  if (password.size() < kMinimumPassword) throw PanelError(422, "密码必须大于8个字符");
}

// A fresh session; the answer's `auth_data` is what the client sends back
// as "Authorization" (or the `token`, when the panel withholds auth_data).
json signIn(RouteCall& call, const Account& account) {
  if (call.options.loginWithoutAuthData) {
    // With auth_data withheld, the client sends the subscription token, so that token is itself
    // registered as the session key. Signing in again rewrites the same entry.
    call.state.sessions[account.token] = account.id;
    return ok({{"token", account.token}, {"is_admin", 0}, {"auth_data", nullptr}});
  }
  // Each sign-in adds its own credential, so earlier sessions of the account remain open beside
  // it.
  const std::string credential = randomHex(24);
  call.state.sessions[credential] = account.id;
  return ok({{"token", account.token}, {"is_admin", 0}, {"auth_data", credential}});
}

json login(RouteCall& call) {
  const std::string email = requireText(call, "email");
  const std::string password = requireText(call, "password");
  const Account* account = call.state.findAccountByEmail(email);
  // The null test must come first, as the password comparison dereferences the account. An unknown
  // e-mail and a wrong password get the same answer.
  if (!account || account->password != password) throw PanelError(400, "邮箱或密码错误");
  return signIn(call, *account);
}

// Accepts the last code sent to this e-mail and then erases it, so it works once. A wrong attempt
// leaves the stored code in place.
void checkEmailCode(RouteCall& call, const std::string& email) {
  const auto sent = call.state.emailCodes.find(email);
  if (sent == call.state.emailCodes.end() || sent->second != textField(call, "email_code")) {
    throw PanelError(400, "邮箱验证码有误");
  }
  call.state.emailCodes.erase(sent);
}

void checkWhitelist(const RouteCall& call, const std::string& email) {
  const json& suffixes = call.state.publicConfig.value("email_whitelist_suffix", json());
  if (!suffixes.is_array() || suffixes.empty()) return;
  const std::string domain = email.substr(email.find('@') + 1);
  if (std::find(suffixes.begin(), suffixes.end(), json(domain)) == suffixes.end()) {
    throw PanelError(400, "邮箱后缀不处于白名单中");
  }
}

// The result points into the accounts vector and must not be used after an account is added.
Account* inviterOf(RouteCall& call, const std::string& inviteCode) {
  for (Account& account : call.state.accounts) {
    for (const InviteCode& code : account.inviteCodes) {
      if (code.code == inviteCode) return &account;
    }
  }
  return nullptr;
}

json registerAccount(RouteCall& call) {
  const std::string email = requireText(call, "email");
  const std::string password = requireText(call, "password");
  if (email.find('@') == std::string::npos) throw PanelError(422, "邮箱格式不正确");
  checkWhitelist(call, email);
  if (call.state.findAccountByEmail(email)) throw PanelError(400, "邮箱已在系统中存在");
  checkPassword(password);
  if (call.state.publicConfig.value("is_email_verify", 0) == 1) checkEmailCode(call, email);

  const std::string inviteCode = textField(call, "invite_code");
  Account* inviter = inviteCode.empty() ? nullptr : inviterOf(call, inviteCode);
  if (!inviteCode.empty() && !inviter) throw PanelError(400, "邀请码无效");
  // Reached without an inviter only when no code was given, since an unknown code has already been
  // refused above.
  if (!inviter && call.state.publicConfig.value("is_invite_force", 0) != 0) {
    throw PanelError(400, "必须使用邀请码才可以注册");
  }
  // Has to happen before push_back below, which may move the accounts and leave this pointer
  // dangling.
  if (inviter) ++inviter->invitedUsers;

  Account account;
  account.id = call.state.nextId++;
  account.email = email;
  account.password = password;
  // GLib hands over an allocated string, so it is copied into the account and then released with
  // g_free.
  gchar* uuid = g_uuid_string_random();
  account.uuid = uuid;
  g_free(uuid);
  account.token = randomHex(16);
  account.createdAt = call.now;
  call.state.accounts.push_back(account);
  // The new account is signed in at once, and the client needs no separate login request.
  return signIn(call, call.state.accounts.back());
}

json sendEmailVerify(RouteCall& call) {
  const std::string email = requireText(call, "email");
  char code[8];
  // The upper bound is exclusive, giving 0 to 999999. Padding keeps six digits, so 42 is sent as
  // "000042", which fits the buffer with its terminator.
  std::snprintf(code, sizeof code, "%06u", g_random_int_range(0, 1000000));
  // Overwrites an earlier code for the same e-mail, so only the newest one is accepted.
  call.state.emailCodes[email] = code;
  if (call.options.mailbox) {
    call.options.mailbox(email, std::string("您的邮箱验证码是：") + code + "，5 分钟内有效。");
  }
  return ok(true);
}

// The e-mailed code takes the place of the old password as proof, so no sign-in is needed.
json forget(RouteCall& call) {
  const std::string email = requireText(call, "email");
  const std::string password = requireText(call, "password");
  checkEmailCode(call, email);
  Account* account = call.state.findAccountByEmail(email);
  if (!account) throw PanelError(400, "该邮箱不存在系统中");
  checkPassword(password);
  account->password = password;
  // A new password ends every session of the account.
  std::erase_if(call.state.sessions, [&](const auto& s) { return s.second == account->id; });
  return ok(true);
}

json quickLoginUrl(RouteCall& call) {
  return ok(call.siteAddress + "/#/login?verify=" + randomHex(16) + "&redirect=dashboard");
}

}  // namespace

// The second value says whether sign-in is needed. Handlers marked false must not use call.user(),
// as there may be no account behind it. The settings lambda reads the state on each call, so a
// changed configuration shows in the next answer.
void addPassportRoutes(RouteTable& table) {
  table["guest/comm/config"] = {
      "GET", false, {}, [](RouteCall& call) { return ok(call.state.publicConfig); }};
  table["passport/auth/login"] = {"POST", false, {}, login};
  table["passport/auth/register"] = {"POST", false, {}, registerAccount};
  table["passport/comm/sendEmailVerify"] = {"POST", false, {}, sendEmailVerify};
  table["passport/auth/forget"] = {"POST", false, {}, forget};
  table["passport/auth/getQuickLoginUrl"] = {"POST", true, {}, quickLoginUrl};
}

}  // namespace demo_panel
