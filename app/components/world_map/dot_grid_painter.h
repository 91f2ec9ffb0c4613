#pragma once
// The dotted map's land: a dot every 8 pixels wherever the cell under it is
// land. The grid is kept as a picture and drawn again only when the view,
// the size or the colour changes, so the marker's pulse does not redo it.
#include <gtkmm.h>

#include <optional>

#include "app/components/theme/color.h"
#include "app/components/world_map/map_view.h"

namespace app {

struct DotGridScene {
  MapView view;
  double verticalOffset = 0.5;
  int width = 0, height = 0;
  Color color;  // with its opacity

  bool operator==(const DotGridScene&) const = default;
};

class _DotGridPainter {
 public:
  static constexpr double kSpacing = 8;
  static constexpr double kDotRadius = 2.4;

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, const DotGridScene& scene);

 private:
  static void drawDots(const Cairo::RefPtr<Cairo::Context>& cr, const DotGridScene& scene);

  std::optional<DotGridScene> drawn_;
  Cairo::RefPtr<Cairo::Surface> picture_;
};

}  // namespace app
