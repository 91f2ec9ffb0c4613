#pragma once
// One ticket in the list: its subject and state badge, and below them when
// it last changed. A tap opens its conversation.
#include <gtkmm.h>

#include <functional>
#include <string_view>

#include "app/components/kit/app_card.h"
#include "app/components/kit/pressable.h"
#include "app/components/kit/tinted_pill.h"
#include "app/models/ticket.h"

namespace app {

class TicketCard : public Gtk::Box {
 public:
  // `backendType` tells how the panel reads the reply state.
  TicketCard(const TicketSummary& ticket, std::string_view backendType,
             std::function<void()> onTap);
  TicketState state() const { return state_; }

 private:
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box heading_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label subject_;
  TintedPill badge_;
  Gtk::Label stateLabel_;
  Gtk::Label time_;
  AppCard card_;
  Pressable tap_;
  TicketState state_;
};

// "2026-01-05 09:03" (the year unpadded, the rest to two digits), in local
// time.
std::string ticketListTime(std::int64_t seconds);
// "01-05 09:03", in local time.
std::string ticketMessageTime(std::int64_t seconds);

}  // namespace app
