#pragma once
// The easing curves of the app's animations (the usual cubic Béziers).
namespace app {

enum class Curve { Linear, EaseIn, EaseOut, EaseOutCubic, EaseInOut, EaseInOutCubic };

// Maps linear progress t (0..1) through the curve.
double applyCurve(Curve curve, double t);

}  // namespace app
