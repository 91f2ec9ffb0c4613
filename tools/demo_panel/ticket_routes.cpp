// Support tickets and their conversations.
#include <algorithm>

#include "tools/demo_panel/panel_routes.h"

namespace demo_panel {
namespace {

using nlohmann::json;

// V2Board counts a staff answer as "replied" (1); the other kinds mark a
// ticket that waits for staff (1).
int replyStatus(const Ticket& ticket, PanelKind kind) {
  // The same ticket gives opposite numbers: one waiting for staff is 0 for V2Board and 1 for the
  // other kinds.
  if (kind == PanelKind::V2Board) return ticket.awaitingStaff ? 0 : 1;
  return ticket.awaitingStaff ? 1 : 0;
}

json summary(const Ticket& ticket, PanelKind kind) {
  return {{"id", ticket.id},
          {"subject", ticket.subject},
          {"level", ticket.level},
          {"status", ticket.closed ? 1 : 0},
          {"reply_status", replyStatus(ticket, kind)},
          {"created_at", ticket.createdAt},
          {"updated_at", ticket.updatedAt}};
}

// Searches the calling user's tickets only, so another user's id fails like an unknown one. The
// reference points into the vector and is invalid once a ticket is added.
Ticket& findTicket(RouteCall& call, std::int64_t id) {
  auto& tickets = call.user().tickets;
  const auto ticket =
      std::find_if(tickets.begin(), tickets.end(), [&](const Ticket& t) { return t.id == id; });
  if (ticket == tickets.end()) throw PanelError(400, "工单不存在");
  return *ticket;
}

// Extends the summary with the messages in stored order. Messages are not edited, so updated_at
// repeats the creation time.
json conversation(RouteCall& call, const Ticket& ticket) {
  json object = summary(ticket, call.options.kind);
  json messages = json::array();
  for (const TicketMessage& message : ticket.messages) {
    messages.push_back({{"id", message.id},
                        {"ticket_id", ticket.id},
                        {"is_me", message.fromUser},
                        {"message", message.text},
                        {"created_at", message.createdAt},
                        {"updated_at", message.createdAt}});
  }
  object["message"] = messages;
  return object;
}

json fetch(RouteCall& call) {
  if (const auto id = intField(call, "id")) return ok(conversation(call, findTicket(call, *id)));
  // Sorting pointers leaves the stored order alone and avoids copying conversations. Tickets
  // created in the same second keep their stored order.
  std::vector<const Ticket*> newestFirst;
  for (const Ticket& ticket : call.user().tickets) newestFirst.push_back(&ticket);
  std::stable_sort(newestFirst.begin(), newestFirst.end(),
                   [](const Ticket* a, const Ticket* b) { return a->createdAt > b->createdAt; });
  json list = json::array();
  for (const Ticket* ticket : newestFirst) list.push_back(summary(*ticket, call.options.kind));
  return ok(list);
}

// The shared last step of save and reply. The callback is optional and runs last, so it finds the
// ticket already updated.
void addUserMessage(RouteCall& call, Ticket& ticket, const std::string& text) {
  ticket.messages.push_back({call.state.nextId++, true, text, call.now});
  ticket.awaitingStaff = true;
  ticket.updatedAt = call.now;
  if (call.userWroteTicket) call.userWroteTicket(call.user().id, ticket.id);
}

// All input is checked before anything changes, so a rejected request leaves no ticket and uses up
// no id. A missing level counts as 0.
json save(RouteCall& call) {
  const std::string subject = requireText(call, "subject");
  const std::string message = requireText(call, "message");
  const int level = static_cast<int>(intField(call, "level").value_or(0));
  if (level < 0 || level > 2) throw PanelError(422, "参数 level 无效");
  // Tickets and messages draw on one counter: if nextId is 50, the ticket gets 50 and its first
  // message 51.
  Ticket ticket{
      .id = call.state.nextId++, .subject = subject, .level = level, .createdAt = call.now};
  call.user().tickets.push_back(ticket);
  // push_back stored a copy, so the message must go to back(), not to the local ticket.
  addUserMessage(call, call.user().tickets.back(), message);
  return ok(true);
}

json reply(RouteCall& call) {
  Ticket& ticket = findTicket(call, requireInt(call, "id"));
  const std::string message = requireText(call, "message");
  // Checked after the lookup and the text, so an unknown id or a missing message is reported
  // first.
  if (ticket.closed) throw PanelError(400, "工单已关闭");
  addUserMessage(call, ticket, message);
  return ok(true);
}

// Closing a closed ticket succeeds again and just moves updatedAt. awaitingStaff is left as it
// was.
json close(RouteCall& call) {
  Ticket& ticket = findTicket(call, requireInt(call, "id"));
  ticket.closed = true;
  ticket.updatedAt = call.now;
  return ok(true);
}

}  // namespace

// Reading is a GET, while the three handlers that change tickets are POST. Assigning to a path
// already in the table replaces its entry.
void addTicketRoutes(RouteTable& table) {
  table["user/ticket/fetch"] = {"GET", true, {}, fetch};
  table["user/ticket/save"] = {"POST", true, {}, save};
  table["user/ticket/reply"] = {"POST", true, {}, reply};
  table["user/ticket/close"] = {"POST", true, {}, close};
}

}  // namespace demo_panel
