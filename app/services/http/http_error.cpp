#include "app/services/http/http_error.h"

namespace app {

HttpError::HttpError(Kind kind, const std::string& message, std::optional<HttpResponse> response)
    : std::runtime_error(message), kind_(kind), response_(std::move(response)) {}

bool HttpError::isTimeout() const {
  return kind_ == Kind::connectTimeout || kind_ == Kind::sendTimeout ||
         kind_ == Kind::receiveTimeout || kind_ == Kind::totalTimeout;
}

}  // namespace app
