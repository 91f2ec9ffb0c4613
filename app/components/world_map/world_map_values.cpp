/*
 * Derives three things from a WorldMapValues without keeping state: whether a marker can be
 * placed, whether it pulses and what its label says.
 */
#include "app/components/world_map/world_map_values.h"

namespace app {

bool hasLocation(const WorldMapValues& values) {
  return values.latitude.has_value() && values.longitude.has_value();
}

bool pulseWanted(const WorldMapValues& values) {
  return hasLocation(values) && values.connected;
}

std::string markerLabel(const WorldMapValues& values) {
  std::string label;
  for (const auto& part : {values.city, values.country}) {
    if (!part || part->empty()) continue;
    // Tests the label rather than the position, so a missing city leaves the country without a
    // leading comma.
    if (!label.empty()) label += ", ";
    label += *part;
  }
  return label;
}

}  // namespace app
