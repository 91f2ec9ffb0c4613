/*
 * Reads request fields for the route handlers, wraps their answers and makes random identifiers.
 * The integer readers build on the text reader, and both look in the JSON body before the query. A
 * bad or missing required field ends the request by throwing PanelError.
 */
#include "tools/demo_panel/panel_routes.h"

#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>

namespace demo_panel {
namespace {

// A POST carries its fields in the body, a GET in the query.
const nlohmann::json* bodyField(const RouteCall& call, const std::string& key) {
  const nlohmann::json& body = call.request.body;
  if (!body.is_object()) return nullptr;
  const auto value = body.find(key);
  // A JSON null counts as absent, so the readers go on to the query and then to their
  // missing-field handling.
  return value == body.end() || value->is_null() ? nullptr : &*value;
}

PanelError missing(const std::string& key) {
  return PanelError(422, "参数 " + key + " 不能为空");
}

}  // namespace

nlohmann::json ok(nlohmann::json data) {
  return {{"data", std::move(data)}};
}

std::string textField(const RouteCall& call, const std::string& key) {
  if (const nlohmann::json* value = bodyField(call, key)) {
    // Other JSON types become their JSON text, so the number 5 reads as "5".
    return value->is_string() ? value->get<std::string>() : value->dump();
  }
  const auto query = call.request.query.find(key);
  return query == call.request.query.end() ? std::string() : query->second;
}

std::string requireText(const RouteCall& call, const std::string& key) {
  std::string text = textField(call, key);
  if (text.empty()) throw missing(key);
  return text;
}

std::optional<std::int64_t> intField(const RouteCall& call, const std::string& key) {
  if (const nlohmann::json* value = bodyField(call, key); value && value->is_number_integer()) {
    return value->get<std::int64_t>();
  }
  const std::string text = textField(call, key);
  // Checked before parsing, since strtoll would turn an empty text into 0 without an error.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be consumed: "12" gives 12, while "12a" and "1.5" are refused.
  if (errno != 0 || *end != '\0') throw PanelError(422, "参数 " + key + " 必须是整数");
  return number;
}

std::int64_t requireInt(const RouteCall& call, const std::string& key) {
  const std::optional<std::int64_t> number = intField(call, key);
  if (!number) throw missing(key);
  return *number;
}

// Two digits per byte, high half first: byte 0x3F becomes "3f", and 24 bytes give 48 characters.
std::string randomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : raw) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace demo_panel
