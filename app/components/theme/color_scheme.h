#pragma once
// The colour roles every screen and custom drawing uses, generated from the
// service's seed colour for the light and the dark theme.
#include "app/components/theme/color.h"

namespace app {

enum class Brightness { Light, Dark };

struct ColorScheme {
  Brightness brightness = Brightness::Light;
  Color primary, onPrimary, primaryContainer, onPrimaryContainer;
  Color secondary, onSecondary;
  Color surface, onSurface;     // sheets, dialogs; normal text
  Color onSurfaceVariant;       // muted text
  Color outline, outlineVariant;
  Color error, onError, errorContainer;
  Color background;             // the page behind the cards
  Color card, cardBorder, cardShadow;

  bool dark() const { return brightness == Brightness::Dark; }
  // Bottom sheets: a deep navy in the dark theme, white in the light one.
  Color sheet() const { return dark() ? Color::fromArgb(0xFF1A1A2E) : Color::fromArgb(0xFFFFFFFF); }

  // Tonal palettes in CIE L*C*h: the seed's hue and chroma at the lightness
  // each role needs, so any seed gives readable contrast in both themes.
  static ColorScheme fromSeed(const Color& seed, Brightness brightness);
  // Every role interpolated; used while the theme cross-fades.
  static ColorScheme lerp(const ColorScheme& from, const ColorScheme& to, double t);

  bool operator==(const ColorScheme&) const = default;
};

}  // namespace app
