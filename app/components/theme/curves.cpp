#include "app/components/theme/curves.h"

#include <algorithm>

namespace app {

namespace {

// y on the Bézier from (0,0) to (1,1) with control points (x1,y1), (x2,y2)
// at the parameter whose x equals t (found by bisection: x is monotonic).
double cubicBezier(double x1, double y1, double x2, double y2, double t) {
  auto at = [](double a, double b, double s) {
    return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 32; ++i) {
    double mid = (lo + hi) / 2;
    (at(x1, x2, mid) < t ? lo : hi) = mid;
  }
  return at(y1, y2, (lo + hi) / 2);
}

}  // namespace

double applyCurve(Curve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  if (t == 0.0 || t == 1.0) return t;
  switch (curve) {
    case Curve::Linear: return t;
    case Curve::EaseIn: return cubicBezier(0.42, 0.0, 1.0, 1.0, t);
    case Curve::EaseOut: return cubicBezier(0.0, 0.0, 0.58, 1.0, t);
    case Curve::EaseOutCubic: return cubicBezier(0.215, 0.61, 0.355, 1.0, t);
    case Curve::EaseInOut: return cubicBezier(0.42, 0.0, 0.58, 1.0, t);
    case Curve::EaseInOutCubic: return cubicBezier(0.645, 0.045, 0.355, 1.0, t);
  }
  return t;
}

}  // namespace app
