#include "app/models/decimal_number.h"

#include <charconv>
#include <cmath>

#include "app/models/text_trim.h"

namespace app {

std::optional<double> parseDecimalNumber(std::string_view text) {
  text = trimmed(text);
  // from_chars takes "-" but not "+"; a second sign after "+" must still fail.
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> roundHalfAwayFromZero(double value) {
  const double rounded = std::round(value);
  // 2^63 is exact as a double; anything at or beyond it has no int64 form.
  constexpr double kLimit = 9223372036854775808.0;
  if (!std::isfinite(rounded) || rounded >= kLimit || rounded < -kLimit) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace app
