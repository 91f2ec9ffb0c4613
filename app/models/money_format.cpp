#include "app/models/money_format.h"

#include <cstdio>
#include <limits>

namespace app {

namespace {

// Whole yuan and the fen beyond them, worked out on integers so that large
// amounts show exactly.
struct Yuan {
  bool negative;
  std::uint64_t whole;
  unsigned cents;
};

Yuan split(std::int64_t fen) {
  const bool negative = fen < 0;
  // Negating in unsigned arithmetic also covers the smallest int64.
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(fen) + 1 : static_cast<std::uint64_t>(fen);
  return {negative, magnitude / 100, static_cast<unsigned>(magnitude % 100)};
}

std::string format(const Yuan& yuan, bool withCents) {
  char text[48];
  const char* sign = yuan.negative ? "-" : "";
  const auto whole = static_cast<unsigned long long>(yuan.whole);
  if (withCents) {
    std::snprintf(text, sizeof text, "¥%s%llu.%02u", sign, whole, yuan.cents);
  } else {
    std::snprintf(text, sizeof text, "¥%s%llu", sign, whole);
  }
  return text;
}

}  // namespace

std::string formatPriceCny(std::int64_t fen) {
  const Yuan yuan = split(fen);
  return format(yuan, yuan.cents != 0);
}

std::string formatPriceTwoDecimals(std::int64_t fen) {
  return format(split(fen), true);
}

std::int64_t addFen(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace app
