#pragma once
// One HTTP request as the client's hooks see it before it is sent.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace app {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  // Absolute, or relative to the client's base address.
  std::string url;
  // Appended to the URL form-encoded, in order.
  HttpFields query;
  // Set over the client's default headers.
  HttpFields headers;
  // None, a JSON value (sent JSON-encoded as "application/json"), or a
  // finished text sent with `contentType`.
  std::variant<std::monostate, nlohmann::json, std::string> body;
  std::string contentType;

  bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }
  // Replaces every header of that name (compared without case).
  void setHeader(std::string_view name, std::string value);
  // The first header of that name.
  std::optional<std::string> header(std::string_view name) const;
};

}  // namespace app
