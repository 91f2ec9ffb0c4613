#pragma once
// An error whose message is already a translated, user-facing text: screens
// show what() as it is.
#include <stdexcept>
#include <string>

namespace app {

class AppError : public std::runtime_error {
 public:
  explicit AppError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace app
