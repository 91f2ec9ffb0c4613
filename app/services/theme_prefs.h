#pragma once
// The user's choice between the system's light/dark setting, always light and
// always dark; remembered under "theme_mode".
#include "app/runtime/observable.h"

namespace app {

enum class ThemeMode { System, Light, Dark };

class ThemePrefs {
 public:
  // Process-wide; the application frame follows it live.
  static Observable<ThemeMode>& themeNotifier();
  // Reads the stored choice: "light", "dark", anything else is system.
  static void load();
  // Switches at once, then stores the choice.
  static void set(ThemeMode mode);
};

}  // namespace app
