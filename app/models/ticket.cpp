#include "app/models/ticket.h"

#include "app/models/json_read.h"

namespace app {

namespace {

int intOf(const nlohmann::json& json, std::string_view key) {
  return static_cast<int>(_asInt(json, key).value_or(0));
}

}  // namespace

TicketSummary TicketSummary::fromJson(const nlohmann::json& json) {
  return {.id = _asInt(json, "id").value_or(0),
          .subject = textOf(json, "subject"),
          .status = intOf(json, "status"),
          .replyStatus = intOf(json, "reply_status"),
          .updatedAt = _asInt(json, "updated_at").value_or(0)};
}

std::vector<TicketSummary> TicketSummary::listFromJson(const nlohmann::json& json) {
  std::vector<TicketSummary> tickets;
  for (const nlohmann::json& element : listOfObjects(json)) tickets.push_back(fromJson(element));
  return tickets;
}

TicketMessage TicketMessage::fromJson(const nlohmann::json& json) {
  const nlohmann::json* isMe = memberOf(json, "is_me");
  return {.isMe = isMe != nullptr && ((isMe->is_boolean() && isMe->get<bool>()) ||
                                      _asInt(*isMe).value_or(0) == 1),
          .message = textOf(json, "message"),
          .updatedAt = _asInt(json, "updated_at").value_or(0)};
}

TicketDetail TicketDetail::fromJson(const nlohmann::json& json) {
  TicketDetail detail{.subject = textOf(json, "subject"), .status = intOf(json, "status")};
  if (const nlohmann::json* messages = memberOf(json, "message")) {
    for (const nlohmann::json& m : listOfObjects(*messages)) {
      detail.messages.push_back(TicketMessage::fromJson(m));
    }
  }
  return detail;
}

TicketState ticketState(int status, int replyStatus, std::string_view backendType) {
  if (status == 1) return TicketState::Closed;
  const bool staffAnswered = backendType == "V2Board" ? replyStatus != 0 : replyStatus == 0;
  return staffAnswered ? TicketState::Replied : TicketState::Open;
}

const char* ticketStateKey(TicketState state) {
  switch (state) {
    case TicketState::Closed:
      return "ticket.status_closed";
    case TicketState::Replied:
      return "ticket.status_replied";
    case TicketState::Open:
      break;
  }
  return "ticket.status_open";
}

}  // namespace app
