#pragma once
// A view of the map: a geographic point and a zoom level, and the glide
// between two views.
namespace app {

struct MapView {
  double latitude = 0, longitude = 0, zoom = 0;

  // Straight interpolation of all three, t in 0..1.
  static MapView lerp(const MapView& from, const MapView& to, double t);
  bool operator==(const MapView&) const = default;
};

// Before the exit location is known, both maps look at the same part of Asia.
inline constexpr double kDefaultLatitude = 35;
inline constexpr double kDefaultLongitude = 104;

}  // namespace app
