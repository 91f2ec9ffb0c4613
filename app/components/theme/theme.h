#pragma once
// The app's current colours: the scheme for the chosen or the desktop's
// brightness, generated from the seed colour, published to the stylesheet as
// named colours (@oc_primary …) and to custom-drawn widgets through scheme().
#include <gtkmm.h>

#include "app/components/theme/color_scheme.h"
#include "app/runtime/timer.h"
#include "app/services/theme_prefs.h"

namespace app {

class Theme {
 public:
  static Theme& instance();

  // Installs the stylesheet on the default screen and starts following the
  // theme preference and the desktop's dark-style setting.
  void attach(const Color& seed);

  const ColorScheme& scheme() const { return current_; }
  Brightness brightness() const { return current_.brightness; }
  const Color& seed() const { return seed_; }
  // Emitted on every change, also on each step of the 200 ms cross-fade.
  sigc::signal<void()>& signal_changed() { return changed_; }

  // The named-colour block of the stylesheet for a scheme.
  static std::string colorDefinitions(const ColorScheme& scheme);
  // Brightness for a mode, given whether the desktop prefers dark.
  static Brightness resolve(ThemeMode mode, bool desktopPrefersDark);

 private:
  Theme() = default;
  bool desktopPrefersDark() const;
  void retarget();
  void apply(const ColorScheme& scheme);

  Color seed_;
  ColorScheme current_ = ColorScheme::fromSeed(Color{}, Brightness::Light);
  ColorScheme from_, to_;
  Clock::TimePoint fadeStart_{};
  Timer fade_;
  Glib::RefPtr<Gtk::CssProvider> colors_;
  Glib::RefPtr<Gtk::CssProvider> style_;
  Glib::RefPtr<Gio::Settings> desktop_;
  sigc::signal<void()> changed_;
};

}  // namespace app
