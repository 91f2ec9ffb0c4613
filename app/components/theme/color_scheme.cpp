/*
 * Derives the colour roles from one seed. fromSeed() splits the seed into lightness, chroma and
 * hue, keeps the hue, and asks tone() for it at the lightness each generated role needs. tone()
 * tries the wanted chroma through fromLch() and, when sRGB cannot show it, searches for the
 * largest one that fits. Some roles, such as the error colours, are fixed values that ignore the
 * seed. lerp() blends two finished schemes.
 */
#include "app/components/theme/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// sRGB <-> CIE L*C*h (D65). Written out because no library on the stack does
// colour science, and the scheme is generated once per theme change.
struct Lch {
  double l, c, h;  // h in radians
};

// The two functions switch formula at the same point seen from either side: 0.04045 / 12.92 =
// 0.0031308.
double toLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double fromLinear(double v) {
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// XYZ of white. Dividing by it makes the three ratios nearly equal for any grey, which therefore
// gets almost no chroma.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;

// The straight part avoids the cube root's steep slope near zero. Both parts meet at 216/24389:
// the cube root gives 6/29, and (8 + 16) / 116 is the same 0.2069.
double labF(double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; }
double labFInv(double t) {
  double t3 = t * t * t;
  return t3 > 216.0 / 24389 ? t3 : (116 * t - 16) / (24389.0 / 27);
}

Lch toLch(const Color& c) {
  double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
  double x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
  double fx = labF(x / kXn), fy = labF(y / kYn), fz = labF(z / kZn);
  // bb is the second colour axis, since b already names the blue channel.
  double l = 116 * fy - 16, a = 500 * (fx - fy), bb = 200 * (fy - fz);
  return {l, std::hypot(a, bb), std::atan2(bb, a)};
}

// The colour, or nothing when it falls outside sRGB.
std::optional<Color> fromLch(const Lch& lch) {
  double a = lch.c * std::cos(lch.h), bb = lch.c * std::sin(lch.h);
  double fy = (lch.l + 16) / 116, fx = fy + a / 500, fz = fy - bb / 200;
  double x = kXn * labFInv(fx), y = kYn * labFInv(fy), z = kZn * labFInv(fz);
  double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
  double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
  double b = 0.0557 * x - 0.2040 * y + 1.0570 * z;
  // The rounded matrices do not map white exactly: at lightness 100 and chroma 0, green comes out
  // near 1.00008. Without this tolerance white would be refused, and tone() would have nothing to
  // fall back on.
  constexpr double eps = 1e-4;
  for (double v : {r, g, b}) {
    if (v < -eps || v > 1 + eps) return std::nullopt;
  }
  // The inner clamp removes what the tolerance let through, the outer one the rounding error of
  // the curve.
  auto ch = [](double v) { return std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
  return Color{ch(r), ch(g), ch(b), 1};
}

// The seed's hue at lightness `tone` (0..100), with as much of `chroma` as
// sRGB can show there.
Color tone(const Lch& seed, double chroma, double tone) {
  if (auto exact = fromLch({tone, chroma, seed.h})) return *exact;
  // Bisection between a chroma that fits and one that does not. It relies on every chroma below a
  // fitting one fitting too. After 24 halvings a range of 48 is down to about 0.000003.
  double lo = 0, hi = chroma;
  for (int i = 0; i < 24; ++i) {
    double mid = (lo + hi) / 2;
    (fromLch({tone, mid, seed.h}) ? lo : hi) = mid;
  }
  // lo is either 0, a grey that sRGB can show at tones 0 to 100, or a chroma fromLch() has
  // accepted, so there is a colour to dereference.
  return *fromLch({tone, lo, seed.h});
}

}  // namespace

ColorScheme ColorScheme::fromSeed(const Color& seed, Brightness brightness) {
  const Lch s = toLch(seed);
  // A grey seed has almost no chroma, so the floor of 48 keeps the accents coloured. Black has hue
  // 0 here, from atan2(0, 0), and gets its accents at that hue.
  const double accent = std::max(s.c, 48.0);
  auto primaryTone = [&](double t) { return tone(s, accent, t); };
  auto secondaryTone = [&](double t) { return tone(s, 16, t); };
  auto neutral = [&](double t) { return tone(s, 4, t); };
  auto neutralVariant = [&](double t) { return tone(s, 8, t); };

  ColorScheme c;
  c.brightness = brightness;
  // Paired roles sit far apart in tone: primary and onPrimary are 40 and 100 here, 80 and 20 in
  // the dark branch, a distance of 60 both times.
  if (brightness == Brightness::Light) {
    c.primary = primaryTone(40);
    c.onPrimary = primaryTone(100);
    c.primaryContainer = primaryTone(90);
    c.onPrimaryContainer = primaryTone(10);
    c.secondary = secondaryTone(40);
    c.onSecondary = secondaryTone(100);
    c.surface = Color::fromArgb(0xFFFFFFFF);
    c.onSurface = neutral(10);
    c.onSurfaceVariant = neutralVariant(45);
    c.outline = neutralVariant(60);
    c.outlineVariant = neutralVariant(85);
    c.error = Color::fromArgb(0xFFBA1A1A);
    c.onError = Color::fromArgb(0xFFFFFFFF);
    c.errorContainer = Color::fromArgb(0xFFFFDAD6);
    c.background = Color::fromArgb(0xFFF2F2F7);
    c.card = Color::fromArgb(0xFFFFFFFF);
    c.cardBorder = Color{0, 0, 0, 0.06};
    c.cardShadow = Color{0, 0, 0, 0.04};
  } else {
    c.primary = primaryTone(80);
    c.onPrimary = primaryTone(20);
    c.primaryContainer = primaryTone(30);
    c.onPrimaryContainer = primaryTone(90);
    c.secondary = secondaryTone(80);
    c.onSecondary = secondaryTone(20);
    c.surface = neutral(12);
    c.onSurface = neutral(92);
    c.onSurfaceVariant = neutralVariant(72);
    c.outline = neutralVariant(55);
    c.outlineVariant = neutralVariant(30);
    c.error = Color::fromArgb(0xFFFFB4AB);
    c.onError = Color::fromArgb(0xFF690005);
    c.errorContainer = Color::fromArgb(0xFF93000A);
    c.background = Color::fromArgb(0xFF121212);
    c.card = Color::fromArgb(0xFF1B2433);
    c.cardBorder = Color::fromArgb(0xFF2A3548);
    c.cardShadow = Color{0, 0, 0, 0.22};
  }
  return c;
}

ColorScheme ColorScheme::lerp(const ColorScheme& from, const ColorScheme& to, double t) {
  // A colour role added to the struct must be listed here too; otherwise it keeps the value of
  // `from`, because the result starts as a copy of it.
  static constexpr Color ColorScheme::*kRoles[] = {
      &ColorScheme::primary,        &ColorScheme::onPrimary,      &ColorScheme::primaryContainer,
      &ColorScheme::onPrimaryContainer, &ColorScheme::secondary,  &ColorScheme::onSecondary,
      &ColorScheme::surface,        &ColorScheme::onSurface,      &ColorScheme::onSurfaceVariant,
      &ColorScheme::outline,        &ColorScheme::outlineVariant, &ColorScheme::error,
      &ColorScheme::onError,        &ColorScheme::errorContainer, &ColorScheme::background,
      &ColorScheme::card,           &ColorScheme::cardBorder,     &ColorScheme::cardShadow};
  ColorScheme c = from;
  // Brightness cannot be blended, so it flips halfway: t = 0.49 still reports the old one, 0.5 the
  // new one.
  c.brightness = t < 0.5 ? from.brightness : to.brightness;
  for (auto role : kRoles) c.*role = Color::lerp(from.*role, to.*role, t);
  return c;
}

}  // namespace app
