#pragma once
// The interface language: translation tables, the chosen locale (remembered
// in the preferences) and tr().
//
// A table is "assets/translations/<locale>.json", a JSON object nested by the
// parts of the dotted keys: "app.initializing" is {"app": {"initializing": …}}.
// "{}" in a text is a positional argument, filled in order.
#include <pango/pango.h>
#include <sigc++/signal.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/platform/locale.h"

namespace app {

class Assets;
class Preferences;

class Localization {
 public:
  // On the process-wide preferences and the bundle's assets.
  static Localization& instance();

  // Restores the locale stored under "locale"; without one, the first
  // supported language of the user's environment; else the fallback.
  Localization(Preferences& preferences, const Assets& assets);
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // zh-CN, zh-HK, en, ja, ko, vi: the order of the language page.
  static const std::vector<Locale>& supportedLocales();
  static const Locale& fallbackLocale();
  static bool isSupported(const Locale& locale);

  const Locale& locale() const { return locale_; }
  // Switches, stores the choice and emits signal_changed(). Returns false
  // (and changes nothing) for a locale outside the supported list.
  bool setLocale(const Locale& locale);

  // The current locale's text, else the fallback locale's, else the key;
  // each "{}" takes the next argument.
  std::string text(std::string_view key, const std::vector<std::string>& args = {}) const;

  // The language Pango shapes with, so Chinese, Japanese and Korean text get
  // their own glyph forms from the CJK fonts.
  PangoLanguage* pangoLanguage() const;

  // Emitted after the locale changed; screens re-translate their texts.
  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  using Table = std::map<std::string, std::string, std::less<>>;
  Table loadTable(const Locale& locale) const;

  Preferences& preferences_;
  const Assets& assets_;
  Locale locale_;
  Table current_;
  Table fallback_;
  sigc::signal<void()> changed_;
};

namespace detail {
inline std::string trArgument(std::string_view text) { return std::string(text); }
template <class N>
  requires(std::is_integral_v<N> && !std::is_same_v<N, bool>)
std::string trArgument(N number) {
  return std::to_string(number);
}
}  // namespace detail

// tr("auth.login_title", title): the text for the current locale.
template <class... Args>
std::string tr(std::string_view key, const Args&... args) {
  return Localization::instance().text(key, {detail::trArgument(args)...});
}

// The language page's table: "简体中文" for zh-CN …; a locale outside the
// table is shown by its tag.
std::string localeName(const Locale& locale);
// "assets/flags/cn.svg" …; none for a locale outside the table.
std::optional<std::string> localeFlagAsset(const Locale& locale);

}  // namespace app
