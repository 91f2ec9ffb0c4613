#pragma once
// Shows a locale by its tag in test names and failure messages.
#include <ostream>

#include "app/platform/locale.h"

namespace app {

inline void PrintTo(const Locale& locale, std::ostream* out) {
  *out << locale.tag();
}

}  // namespace app
