#pragma once
// Decimal numbers written as text by the panel ("9.99", "1.5") and the
// rounding every money calculation ends with.
#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

// A finite decimal number, optionally signed, with white space around it
// allowed ("9.99", " +1.5 ", "2e3", ".5"); none for anything else, "inf" and
// "nan" included.
std::optional<double> parseDecimalNumber(std::string_view text);

// Rounded half away from zero (299.85 → 300, -0.5 → -1); none when the
// result has no 64-bit form (too large, or not a number).
std::optional<std::int64_t> roundHalfAwayFromZero(double value);

}  // namespace app
