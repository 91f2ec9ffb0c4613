#pragma once
// Support tickets as the panel lists and shows them, read leniently, and the
// state a ticket is labelled with.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct TicketSummary {
  std::int64_t id = 0;
  std::string subject;
  int status = 0;  // 1: closed
  int replyStatus = 0;
  std::int64_t updatedAt = 0;  // seconds since the epoch

  static TicketSummary fromJson(const nlohmann::json& json);
  // The elements of a list answer that are objects; empty for anything else.
  static std::vector<TicketSummary> listFromJson(const nlohmann::json& json);
  bool closed() const { return status == 1; }
};

struct TicketMessage {
  bool isMe = false;
  std::string message;
  std::int64_t updatedAt = 0;

  static TicketMessage fromJson(const nlohmann::json& json);
};

struct TicketDetail {
  std::string subject;
  int status = 0;
  std::vector<TicketMessage> messages;

  static TicketDetail fromJson(const nlohmann::json& json);
  bool closed() const { return status == 1; }
};

enum class TicketState { Closed, Replied, Open };

// V2Board counts "reply_status" 1 as answered by staff; the other panel
// kinds mark with it a ticket that waits for staff.
TicketState ticketState(int status, int replyStatus, std::string_view backendType);
// The translation key of the state's label.
const char* ticketStateKey(TicketState state);

}  // namespace app
