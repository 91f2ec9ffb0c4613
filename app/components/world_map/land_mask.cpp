/*
 * Answers whether a point or grid cell is land from one bit per cell. The first call of world()
 * looks up the bundled hexadecimal text and expands it through _parseHex(); later calls share that
 * mask. isLandAt() turns degrees into a row and column and leaves the range check to isLand().
 */
#include "app/components/world_map/land_mask.h"

#include <gio/gio.h>
#include <glib.h>

#include <cmath>
#include <stdexcept>
#include <string>

// From the map's generated resource bundle, registered when the library loads.
extern "C" GResource* world_map_resources_get_resource(void);

namespace app {
namespace {

constexpr const char* kMaskResource = "/app/pemtra/orvane/world_map/world_land_mask.hex";
constexpr std::size_t kDigits = LandMask::kColumns * LandMask::kRows / 4;

std::string_view withoutSpace(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

const LandMask& LandMask::world() {
  // If the lookup or parsing throws, the static stays uninitialised and the next call tries again.
  static const LandMask mask = [] {
    GError* error = nullptr;
    GBytes* bytes = g_resource_lookup_data(world_map_resources_get_resource(), kMaskResource,
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
    if (!bytes) {
      // Copied before g_clear_error() frees the message.
      const std::string message = error ? error->message : "missing";
      g_clear_error(&error);
      throw std::logic_error("the land mask resource cannot be read: " + message);
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    LandMask parsed = _parseHex(std::string_view(data, size));
    // The view passed to _parseHex() points into these bytes, so they are released only after the
    // cells are filled.
    g_bytes_unref(bytes);
    return parsed;
  }();
  return mask;
}

LandMask LandMask::_parseHex(std::string_view hex) {
  const std::string_view digits = withoutSpace(hex);
  if (digits.size() != kDigits) {
    throw std::invalid_argument("a land mask needs " + std::to_string(kDigits) + " digits, not " +
                                std::to_string(digits.size()));
  }
  std::vector<bool> cells(kDigits * 4);
  for (std::size_t i = 0; i < kDigits; ++i) {
    const int nibble = g_ascii_xdigit_value(digits[i]);
    if (nibble < 0) throw std::invalid_argument("a land mask holds hexadecimal digits only");
    // The highest bit is the westernmost cell: the digit A (1010) gives land, sea, land, sea.
    for (int bit = 0; bit < 4; ++bit) cells[i * 4 + bit] = (nibble >> (3 - bit)) & 1;
  }
  return LandMask(std::move(cells));
}

bool LandMask::isLand(int row, int column) const {
  // Without the column check, column 720 would read the first cell of the next row.
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return false;
  return _gridBits[static_cast<std::size_t>(row) * kColumns + column];
}

bool LandMask::isLandAt(double latitude, double longitude) const {
  // Brings the longitude into -180 up to but not including 180: 190 becomes -170, and 180 becomes
  // -180, column 0.
  const double wrapped = longitude - 360 * std::floor((longitude + 180) / 360);
  const int column = static_cast<int>(std::floor((wrapped + 180) / kCellDegrees));
  // Latitude 90 is row 0; exactly -90 gives row 360, outside the grid, and so counts as sea.
  const int row = static_cast<int>(std::floor((90 - latitude) / kCellDegrees));
  return isLand(row, column);
}

}  // namespace app
