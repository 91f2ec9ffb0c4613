#pragma once
// One ticket's conversation: the messages as bubbles (the user's at the
// right), a reply bar, and a close action. While the ticket is open the
// page asks the panel every 5 seconds for new messages.
#include <gtkmm.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/components/kit/animation_controller.h"
#include "app/components/kit/field_hint.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/shell/screen.h"
#include "app/platform/localization.h"
#include "app/models/ticket.h"
#include "app/runtime/task.h"
#include "app/runtime/timer.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/page_top_bar.h"
#include "app/screens/text_button.h"

namespace app {

class AppServices;

class TicketDetailPage : public Screen {
 public:
  TicketDetailPage(AppServices& services, std::int64_t ticketId);
  ~TicketDetailPage() override;

  bool loading() const { return loading_; }
  bool sending() const { return sending_; }
  bool closing() const { return closing_; }
  bool polling() const { return pollTimer_.active(); }
  const std::optional<TicketDetail>& ticket() const { return ticket_; }

 private:
  // The ticket's detail object; none when the answer holds none. Throws
  // when the request fails. Touches no member after its wait.
  Task<std::optional<nlohmann::json>> fetchDetail();
  Task<void> _load();
  Task<void> _poll();
  void restartPolling();
  void show(TicketDetail ticket);
  void render();
  void renderMessages();
  void scrollToEnd();
  void _send();
  Task<void> send(std::string text);
  void _closeTicket();
  Task<void> closeTicket();

  AppServices& services_;
  const std::int64_t ticketId_;
  std::optional<TicketDetail> ticket_;
  bool loading_ = true;
  bool sending_ = false;
  bool closing_ = false;
  Timer pollTimer_;

  PageTopBar topBar_;
  TextButton closeButton_;
  ActivitySpinner closeSpinner_;
  Gtk::Stack body_;
  ActivitySpinner spinner_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow scroller_;
  Gtk::Box messages_{Gtk::ORIENTATION_VERTICAL};
  std::vector<std::unique_ptr<Gtk::Widget>> bubbles_;
  Gtk::Label closedNote_;
  Gtk::Box replyBar_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Entry reply_;
  FieldHint replyField_{reply_, tr("ticket.reply")};
  Gtk::Stack sendSlot_;
  Icon sendIcon_;
  Pressable sendButton_;
  ActivitySpinner sendSpinner_;
  AnimationController scroll_;
  double scrollFrom_ = 0;
};

}  // namespace app
