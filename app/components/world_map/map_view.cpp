/*
 * Blends latitude, longitude and zoom by the same share, so halfway from zoom 4 to 6 is 5.
 */
#include "app/components/world_map/map_view.h"

namespace app {

MapView MapView::lerp(const MapView& from, const MapView& to, double t) {
  return {from.latitude + (to.latitude - from.latitude) * t,
          from.longitude + (to.longitude - from.longitude) * t,
          from.zoom + (to.zoom - from.zoom) * t};
}

}  // namespace app
