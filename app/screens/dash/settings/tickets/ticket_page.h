#pragma once
// The user's support tickets: one card per ticket with its state, a pull to
// reload, and (when the build allows it) a "+" that opens the create sheet.
// A card opens the ticket's conversation; coming back reloads the list.
#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/kit/pull_to_refresh_list.h"
#include "app/components/shell/screen.h"
#include "app/models/ticket.h"
#include "app/runtime/task.h"
#include "app/screens/activity_spinner.h"
#include "app/screens/page_top_bar.h"

namespace app {

class AppServices;

// What the build says about tickets.
struct TicketSettings {
  bool allowCreate = false;  // "allow_create_ticket" is the text "true"
  std::string backendType;   // "backend_type": how the panel reads reply states

  static TicketSettings fromConfig();
};

class TicketPage : public Screen {
 public:
  explicit TicketPage(AppServices& services, TicketSettings settings = TicketSettings::fromConfig());
  ~TicketPage() override;

  bool loading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::vector<TicketSummary>& tickets() const { return tickets_; }

 private:
  Task<bool> _load();
  void render();
  std::unique_ptr<Gtk::Widget> cardFor(const TicketSummary& ticket);
  void openTicket(std::int64_t id);
  Task<void> openConversation(std::int64_t id);
  void openCreateSheet();
  Task<void> create();

  AppServices& services_;
  const TicketSettings settings_;
  std::vector<TicketSummary> tickets_;
  bool loading_ = true;
  std::optional<std::string> error_;

  PageTopBar topBar_;
  Gtk::Stack body_;
  ActivitySpinner spinner_;
  PullToRefreshList list_;
  std::vector<std::unique_ptr<Gtk::Widget>> rows_;
};

}  // namespace app
