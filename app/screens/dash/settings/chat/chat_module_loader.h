#pragma once
// Finds and loads the live chat's web view module. WebKit comes with it, so
// nothing here runs (and nothing is mapped) until a chat page asks for it.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "chat_module/chat_module.h"

namespace app {

// Where the module and the chat's cookies and storage live.
struct LiveChatSettings {
  std::string modulePath;  // libchat_view.so
  std::string dataDir;

  // The module next to the application library; the data in the user's
  // support folder.
  static LiveChatSettings standard();
};

struct ChatModuleEntries {
  ChatViewNew newView;
  ChatViewReload reload;
  ChatClearData clearData;
};

// Loads the module (once per process: GModule keeps it); none, with the
// reason logged, when it is missing or incomplete.
std::optional<ChatModuleEntries> loadChatModule(const std::string& modulePath);
// The entries when the module is loaded already; loads nothing.
std::optional<ChatModuleEntries> loadedChatModule(const std::string& modulePath);

}  // namespace app
