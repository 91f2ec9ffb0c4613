#pragma once
// The colours that carry a state whatever the theme: good, fair, poor
// (latency bars, usage, the switches' "on").
#include "app/components/theme/color.h"

namespace app {

inline const Color kStatusGood = Color::fromArgb(0xFF4CAF50);
inline const Color kStatusFair = Color::fromArgb(0xFFFF9800);
inline const Color kStatusPoor = Color::fromArgb(0xFFFF5252);

}  // namespace app
