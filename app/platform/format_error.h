#pragma once
// Raised when a text does not have the shape its reader expects (Base64,
// encrypted payloads, ...). Its what() is meant for the log and for the
// error-message fallbacks of the screens.
#include <stdexcept>

namespace app {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace app
