#include "app/components/theme/theme.h"

#include <gio/gio.h>

#include <sstream>

// From the generated stylesheet resource. Registered by hand: a constructor
// in a static archive is dropped by the linker when nothing refers to it.
extern "C" void app_resources_register_resource(void);

namespace app {

namespace {
constexpr auto kFade = std::chrono::milliseconds(200);
constexpr auto kFadeStep = std::chrono::milliseconds(16);
constexpr const char* kStyleResource = "/app/pemtra/orvane/style.css";
constexpr const char* kDesktopSchema = "org.gnome.desktop.interface";
}  // namespace

Theme& Theme::instance() {
  static Theme theme;
  return theme;
}

Brightness Theme::resolve(ThemeMode mode, bool desktopPrefersDark) {
  switch (mode) {
    case ThemeMode::Light: return Brightness::Light;
    case ThemeMode::Dark: return Brightness::Dark;
    case ThemeMode::System: break;
  }
  return desktopPrefersDark ? Brightness::Dark : Brightness::Light;
}

void Theme::attach(const Color& seed) {
  seed_ = seed;
  auto screen = Gdk::Screen::get_default();
  // Providers and subscriptions are made once; a later call only regenerates the scheme from its
  // seed, so handlers are not connected twice.
  if (!style_) {
    // Has to come before load_from_resource(), which finds the stylesheet only once the resource
    // is registered.
    app_resources_register_resource();
    style_ = Gtk::CssProvider::create();
    style_->load_from_resource(kStyleResource);
    colors_ = Gtk::CssProvider::create();
    // Above the desktop theme, so the app looks the same on every desktop.
    Gtk::StyleContext::add_provider_for_screen(screen, colors_,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Gtk::StyleContext::add_provider_for_screen(screen, style_,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    ThemePrefs::themeNotifier().signal_changed().connect([this](const ThemeMode&) { retarget(); });
    // The desktop's dark-style switch (GNOME 42 and later), when it exists.
    GSettingsSchema* schema = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), kDesktopSchema, TRUE);
    // GSettings aborts the program when asked for a schema or key that is not installed, so both
    // are looked up before use.
    if (schema) {
      if (g_settings_schema_has_key(schema, "color-scheme")) {
        desktop_ = Gio::Settings::create(kDesktopSchema);
        // GSettings promises change signals for a key only after it has been read with a handler
        // connected. The desktopPrefersDark() call at the end of attach() does that read, whatever
        // the mode.
        desktop_->signal_changed("color-scheme").connect([this](const Glib::ustring&) {
          retarget();
        });
      }
      g_settings_schema_unref(schema);
    }
  }
  current_ = ColorScheme::fromSeed(seed_, resolve(ThemePrefs::themeNotifier().get(),
                                                  desktopPrefersDark()));
  apply(current_);
}

bool Theme::desktopPrefersDark() const {
  // Without the schema or the key desktop_ stays null, which counts as not preferring dark.
  return desktop_ && desktop_->get_string("color-scheme") == "prefer-dark";
}

void Theme::retarget() {
  // Starting from the colours on screen lets a change in the middle of a fade go on from the
  // half-mixed state without a jump.
  from_ = current_;
  to_ = ColorScheme::fromSeed(seed_, resolve(ThemePrefs::themeNotifier().get(),
                                             desktopPrefersDark()));
  fadeStart_ = Clock::current().now();
  fade_.startRepeating(kFadeStep, [this] {
    // Progress comes from the clock, not from counting steps, so late ticks do not lengthen the
    // fade: 50 ms in, t is 0.25.
    double t = std::chrono::duration<double>(Clock::current().now() - fadeStart_) / kFade;
    if (t >= 1) {
      fade_.cancel();
      // Ticks 16 ms apart do not land on 200; one at 208 gives t = 1.04, which would overshoot if
      // blended, so the target itself is applied.
      apply(to_);
    } else {
      apply(ColorScheme::lerp(from_, to_, t));
    }
  });
}

void Theme::apply(const ColorScheme& scheme) {
  // Stored before the signal goes out, because handlers read scheme() and brightness().
  current_ = scheme;
  if (colors_) colors_->load_from_data(colorDefinitions(scheme));
  changed_.emit();
}

std::string Theme::colorDefinitions(const ColorScheme& s) {
  std::ostringstream css;
  auto def = [&css](const char* name, const Color& c) {
    css << "@define-color " << name << ' ' << c.css() << ";\n";
  };
  def("oc_primary", s.primary);
  def("oc_on_primary", s.onPrimary);
  def("oc_primary_container", s.primaryContainer);
  def("oc_on_primary_container", s.onPrimaryContainer);
  def("oc_secondary", s.secondary);
  def("oc_on_secondary", s.onSecondary);
  def("oc_surface", s.surface);
  def("oc_on_surface", s.onSurface);
  def("oc_muted", s.onSurfaceVariant);
  def("oc_outline", s.outline);
  def("oc_outline_variant", s.outlineVariant);
  def("oc_error", s.error);
  def("oc_on_error", s.onError);
  def("oc_error_container", s.errorContainer);
  def("oc_background", s.background);
  def("oc_card", s.card);
  def("oc_card_border", s.cardBorder);
  def("oc_card_shadow", s.cardShadow);
  def("oc_sheet", s.sheet());
  def("oc_input_fill", s.dark() ? Color{1, 1, 1, 0.07} : Color{0, 0, 0, 0.05});
  def("oc_handle", s.dark() ? Color{1, 1, 1, 0.15} : Color{0, 0, 0, 0.10});
  def("oc_hairline", s.dark() ? Color{1, 1, 1, 0.08} : Color{0, 0, 0, 0.06});
  def("oc_pill", s.dark() ? Color{1, 1, 1, 0.10} : Color{0, 0, 0, 0.06});
  def("oc_filled_field", s.dark() ? Color{1, 1, 1, 0.06} : Color{0, 0, 0, 0.04});
  def("oc_bubble_theirs", s.dark() ? Color{1, 1, 1, 0.08} : Color{0, 0, 0, 0.05});
  def("oc_reply_bar", s.dark() ? *Color::fromHex("#1B2433") : Color{1, 1, 1, 1});
  def("oc_reply_bar_border", s.dark() ? Color{1, 1, 1, 0.07} : Color{0, 0, 0, 0.06});
  def("oc_reply_outline", s.dark() ? Color{1, 1, 1, 0.12} : Color{0, 0, 0, 0.10});
  return css.str();
}

}  // namespace app
