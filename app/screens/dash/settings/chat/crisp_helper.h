#pragma once
// Live chat with the service's support staff, when the build configures a
// chat website id ("crisp_id"): the chat page in an embedded web view.
#include <gtkmm.h>

#include <optional>
#include <string>

#include "app/models/subscribe_data.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/chat/chat_module_loader.h"

namespace app {

class CrispHelper {
 public:
  // The configured id; none when the setting is absent or empty.
  static std::optional<std::string> websiteId();
  static bool isEnabled() { return websiteId().has_value(); }

  // The web chat of a website: the build's chat address, the URL-encoded
  // website id, and the user's e-mail when known.
  static std::string chatUrl(const std::string& websiteId,
                             const std::optional<std::string>& email = std::nullopt);

  // Pushes the chat page over `context`'s screen; nothing without a website
  // id.
  static void open(Gtk::Widget& context, std::optional<SubscribeData> subscribe = std::nullopt,
                   LiveChatSettings settings = LiveChatSettings::standard());
  // Forgets the chat's cookies and storage (sign-out), so the next account
  // does not see this one's conversation.
  static Task<void> reset(LiveChatSettings settings = LiveChatSettings::standard());
};

}  // namespace app
