#pragma once
// The live chat: the chat service's web chat in an embedded web view, a
// spinner while it loads, and when it cannot load a message with a retry
// and a way to open the chat in the browser instead.
#include <gtkmm.h>

#include <optional>
#include <string>

#include "app/components/kit/app_button.h"
#include "app/components/shell/screen.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/dash/settings/chat/chat_module_loader.h"
#include "app/screens/page_top_bar.h"

namespace app {

class CrispChatPage : public Screen {
 public:
  enum class State { Loading, Shown, Failed };

  CrispChatPage(std::string chatUrl, LiveChatSettings settings);
  ~CrispChatPage() override;

  State state() const { return state_; }
  const std::string& chatUrl() const { return url_; }
  // The web view, once the module made one.
  Gtk::Widget* webView() { return view_; }

 private:
  void start();
  void retry();
  void setState(State state);
  void openInBrowser(const std::string& uri);
  static void onLoaded(void* self);
  static void onFailed(void* self, const char* reason);
  static void onOpenExternal(void* self, const char* uri);

  const std::string url_;
  const LiveChatSettings settings_;
  std::optional<ChatModuleEntries> module_;
  ChatViewEvents events_{};
  State state_ = State::Loading;

  PageTopBar topBar_;
  Gtk::Stack body_;
  Gtk::Box viewHolder_;
  Gtk::Widget* view_ = nullptr;
  ActivitySpinner spinner_;
  Gtk::Box failure_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label failureText_;
  AppButton retry_;
  AppButton browser_;
};

}  // namespace app
