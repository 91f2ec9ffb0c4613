#pragma once
// How amounts in fen are added and shown.
#include <cstdint>
#include <string>

namespace app {

// "¥10" for 1000, "¥10.50" for 1050, "¥0.01" for 1, "¥0" for 0.
std::string formatPriceCny(std::int64_t fen);
// Always two decimals: "¥10.00" for 1000 (order screens).
std::string formatPriceTwoDecimals(std::int64_t fen);
// a + b, held at the int64 limits instead of wrapping (panel amounts are
// untrusted and may be absurd).
std::int64_t addFen(std::int64_t a, std::int64_t b);

}  // namespace app
