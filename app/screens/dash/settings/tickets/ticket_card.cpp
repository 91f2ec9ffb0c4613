#include "app/screens/dash/settings/tickets/ticket_card.h"

#include <glib.h>

#include "app/components/theme/color.h"
#include "app/components/theme/status_colors.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

namespace {

constexpr int kInsets = 16;
constexpr int kBelowHeading = 8;
constexpr int kSubjectSize = 14, kBadgeSize = 11, kTimeSize = 11;
constexpr double kBadgeRadius = 6;
constexpr int kBadgePadX = 8, kBadgePadY = 3;
constexpr double kBadgeTint = 0.12;
const Color kClosedGrey = Color::fromArgb(0xFF9E9E9E);

Color colorOf(TicketState state) {
  switch (state) {
    case TicketState::Closed:
      return kClosedGrey;
    case TicketState::Replied:
      return kStatusGood;
    case TicketState::Open:
      break;
  }
  return kStatusFair;
}

std::string formatLocal(std::int64_t seconds, const char* format) {
  GDateTime* utc = g_date_time_new_from_unix_utc(seconds);
  if (utc == nullptr) return {};
  GDateTime* local = g_date_time_to_local(utc);
  gchar* text = g_date_time_format(local, format);
  std::string out = text ? text : "";
  g_free(text);
  g_date_time_unref(local);
  g_date_time_unref(utc);
  return out;
}

}  // namespace

std::string ticketListTime(std::int64_t seconds) { return formatLocal(seconds, "%Y-%m-%d %H:%M"); }

std::string ticketMessageTime(std::int64_t seconds) { return formatLocal(seconds, "%m-%d %H:%M"); }

TicketCard::TicketCard(const TicketSummary& ticket, std::string_view backendType,
                       std::function<void()> onTap)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      subject_(ticket.subject),
      badge_(kBadgeRadius),
      time_(ticketListTime(ticket.updatedAt)),
      card_(content_, kInsets),
      tap_(card_, std::move(onTap)),
      state_(ticketState(ticket.status, ticket.replyStatus, backendType)) {
  const TicketState state = state_;
  const Color color = colorOf(state);
  setTextStyle(subject_, kSubjectSize, Pango::WEIGHT_SEMIBOLD);
  subject_.set_ellipsize(Pango::ELLIPSIZE_END);
  subject_.set_xalign(0);
  stateLabel_.set_text(tr(ticketStateKey(state)));
  setTextStyle(stateLabel_, kBadgeSize, Pango::WEIGHT_SEMIBOLD, color);
  badge_.setFill(color.withAlpha(kBadgeTint));
  badge_.setPadding(kBadgePadX, kBadgePadY);
  badge_.set_valign(Gtk::ALIGN_CENTER);
  badge_.pack_start(stateLabel_, Gtk::PACK_SHRINK);
  heading_.set_spacing(8);
  heading_.pack_start(subject_, Gtk::PACK_EXPAND_WIDGET);
  heading_.pack_end(badge_, Gtk::PACK_SHRINK);
  setTextStyle(time_, kTimeSize);
  time_.get_style_context()->add_class("oc-outline-text");
  time_.set_xalign(0);
  time_.set_margin_top(kBelowHeading);
  content_.pack_start(heading_, Gtk::PACK_SHRINK);
  content_.pack_start(time_, Gtk::PACK_SHRINK);
  tap_.setAccessibleName(ticket.subject + " " + stateLabel_.get_text());
  pack_start(tap_, Gtk::PACK_SHRINK);
  show_all_children();
}

}  // namespace app
