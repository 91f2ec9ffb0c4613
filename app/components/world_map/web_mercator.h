#pragma once
// Web-Mercator world pixels: at zoom z the world is a square of 256 × 2^z
// pixels, x growing eastwards from 180° W, y southwards from about 85° N.
namespace app {

inline constexpr double kTileSize = 256;

struct WorldPixel {
  double x = 0, y = 0;
};

// Latitudes beyond the projection's limit (±85.0511°) are held at it.
WorldPixel toWorldPixel(double latitude, double longitude, double zoom);

}  // namespace app
