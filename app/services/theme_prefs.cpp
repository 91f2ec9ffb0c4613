#include "app/services/theme_prefs.h"

#include "app/platform/preferences.h"

namespace app {

namespace {
constexpr const char* kKey = "theme_mode";
}

Observable<ThemeMode>& ThemePrefs::themeNotifier() {
  static Observable<ThemeMode> notifier{ThemeMode::System};
  return notifier;
}

void ThemePrefs::load() {
  auto stored = Preferences::instance().getString(kKey);
  ThemeMode mode = ThemeMode::System;
  if (stored == "light") mode = ThemeMode::Light;
  if (stored == "dark") mode = ThemeMode::Dark;
  themeNotifier().set(mode);
}

void ThemePrefs::set(ThemeMode mode) {
  // The frame switches first; a failing write must not hold the theme back.
  themeNotifier().set(mode);
  const char* text = mode == ThemeMode::Light ? "light" : mode == ThemeMode::Dark ? "dark" : "system";
  try {
    Preferences::instance().setString(kKey, text);
  } catch (const std::exception&) {
    // The choice still holds for this run.
  }
}

}  // namespace app
