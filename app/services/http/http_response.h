#pragma once
// One HTTP response: status, headers and the body as text and, when it is
// JSON, decoded.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "app/services/http/http_request.h"

namespace app {

struct HttpResponse {
  unsigned status = 0;
  // The media type without parameters ("application/json").
  std::string contentType;
  HttpFields headers;
  // The body as it arrived, or as a response hook rewrote it.
  std::string text;
  // The decoded body, when the server declared JSON (for clients that take
  // JSON) or a response hook decoded it. A JSON null is kept as null.
  std::optional<nlohmann::json> json;

  // The body is a JSON object.
  bool isMap() const { return json && json->is_object(); }
};

}  // namespace app
