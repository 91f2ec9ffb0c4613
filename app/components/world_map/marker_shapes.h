#pragma once
// The parts a map marker is drawn from, centred on its point.
#include <cairomm/context.h>

#include "app/components/theme/color.h"

namespace app {

inline constexpr double kMarkerDotRadius = 6;

// The pulse: a 2-wide ring growing from the dot (radius 6 + 26 × spread)
// while it fades out from `opacity`.
void drawPulseRing(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, const Color& color,
                   double spread, double opacity);
// The dotted map's glow: radius 16, the colour at 20 % out to 30 % of the
// radius, then fading to nothing.
void drawSoftHalo(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, const Color& color);
// The tile map's glow: a flat disc of radius 14 at 18 %.
void drawFlatHalo(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, const Color& color);
void drawMarkerDot(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, const Color& color);

}  // namespace app
