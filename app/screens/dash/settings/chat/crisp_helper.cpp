#include "app/screens/dash/settings/chat/crisp_helper.h"

#include <glib.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/config/config.h"
#include "app/config/implementation_settings.h"
#include "app/runtime/deferred.h"
#include "app/screens/dash/settings/chat/crisp_chat_page.h"

namespace app {

namespace {

std::string escaped(const std::string& text) {
  gchar* out = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string result = out;
  g_free(out);
  return result;
}

}  // namespace

std::optional<std::string> CrispHelper::websiteId() {
  std::optional<std::string> id = config("crisp_id");
  if (!id || id->empty()) return std::nullopt;
  return id;
}

std::string CrispHelper::chatUrl(const std::string& websiteId,
                                 const std::optional<std::string>& email) {
  std::string url = implementationSettings().liveChatUrl + escaped(websiteId);
  if (email && !email->empty()) url += "&user_email=" + escaped(*email);
  return url;
}

void CrispHelper::open(Gtk::Widget& context, std::optional<SubscribeData> subscribe,
                       LiveChatSettings settings) {
  const std::optional<std::string> id = websiteId();
  auto* screen = dynamic_cast<Screen*>(&context);
  if (!id || (screen != nullptr && !screen->mounted())) return;
  std::optional<std::string> email;
  if (subscribe && !subscribe->email.empty()) email = subscribe->email;
  Shell::of(context).navigator().push(
      std::make_unique<CrispChatPage>(chatUrl(*id, email), std::move(settings)));
}

Task<void> CrispHelper::reset(LiveChatSettings settings) {
  // With the module loaded, a view may hold the chat's cookies in memory:
  // WebKit itself forgets them. Otherwise removing the folder is enough,
  // and WebKit stays unloaded.
  if (const std::optional<ChatModuleEntries> module = loadedChatModule(settings.modulePath)) {
    Deferred<void> cleared;
    module->clearData(
        settings.dataDir.c_str(),
        [](void* data) {
          auto* pending = static_cast<Deferred<void>*>(data);
          pending->resolve();
          delete pending;
        },
        new Deferred<void>(cleared));
    co_await cleared;
  }
  std::error_code ignored;
  std::filesystem::remove_all(settings.dataDir, ignored);
}

}  // namespace app
