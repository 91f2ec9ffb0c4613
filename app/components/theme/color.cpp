/*
 * Converts colours from packed ARGB and hex text, writes them as rgba() text and blends two of
 * them channel by channel.
 */
#include "app/components/theme/color.h"

#include <cstdio>
#include <cstdlib>

namespace app {

Color Color::fromArgb(std::uint32_t argb) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
          ((argb >> 24) & 0xFF) / 255.0};
}

std::optional<Color> Color::fromHex(const std::string& text) {
  std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6) return std::nullopt;
  // strtoul accepts a leading sign or blank and stops quietly at a bad digit, so text such as
  // "+12345" has to be refused here.
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return fromArgb(0xFF000000u | static_cast<std::uint32_t>(std::strtoul(hex.c_str(), nullptr, 16)));
}

Color Color::lerp(const Color& from, const Color& to, double t) {
  auto mix = [t](double x, double y) { return x * (1 - t) + y * t; };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

std::string Color::css() const {
  char buf[64];
  // Adding 0.5 before the cast rounds to the nearest step: 0.5 * 255 = 127.5 becomes 128.
  std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%.3f)", static_cast<int>(r * 255 + 0.5),
                static_cast<int>(g * 255 + 0.5), static_cast<int>(b * 255 + 0.5), a);
  return buf;
}

}  // namespace app
