/*
 * Projects degrees to world pixels; latitude 0, longitude 0 at zoom 0 gives (128, 128).
 */
#include "app/components/world_map/web_mercator.h"

#include <algorithm>
#include <cmath>

namespace app {

WorldPixel toWorldPixel(double latitude, double longitude, double zoom) {
  constexpr double kLimit = 85.05112878;
  const double size = kTileSize * std::pow(2.0, zoom);
  // Held at the limit because the logarithm grows without bound towards the poles.
  const double phi = std::clamp(latitude, -kLimit, kLimit) * M_PI / 180;
  const double y = (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / M_PI) / 2;
  return {(longitude + 180) / 360 * size, y * size};
}

}  // namespace app
