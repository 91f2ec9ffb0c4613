#pragma once
// What the home tab tells its world map: where the exit address is, whether
// traffic is protected, and how far above the centre the marker sits.
#include <optional>
#include <string>

namespace app {

struct WorldMapValues {
  std::optional<double> latitude, longitude;
  bool connected = false;
  std::optional<std::string> city, country;
  // Fraction of 256 logical pixels by which the marker sits above the centre.
  double verticalOffset = 0.5;
};

// Both coordinates are needed to place a marker.
bool hasLocation(const WorldMapValues& values);
// Only a located, protected exit pulses.
bool pulseWanted(const WorldMapValues& values);
// City and country, each only when not empty, joined by ", ".
std::string markerLabel(const WorldMapValues& values);

}  // namespace app
