#pragma once
// An sRGB colour with alpha, as the drawing code and the stylesheet use it.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;  // each 0..1

  // 0xAARRGGBB, as in 0xFF7154FE.
  static Color fromArgb(std::uint32_t argb);
  // "#RRGGBB" or "RRGGBB"; nothing when the text is not such a colour.
  static std::optional<Color> fromHex(const std::string& text);

  Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  // Straight interpolation, t in 0..1 (for theme cross-fades).
  static Color lerp(const Color& from, const Color& to, double t);

  // "rgba(r,g,b,a)" for CSS.
  std::string css() const;
  bool operator==(const Color&) const = default;
};

}  // namespace app
