/*
 * Picks the interface locale and answers text lookups from two flat tables, one for the current
 * locale and one for the fallback. The static row table decides which locales are supported, and
 * names and flags come from it too. JSON files are flattened to dotted keys when loaded, so a
 * lookup is a single map search per table. Switching the locale replaces only the current table
 * and then signals the listeners.
 */
#include "app/platform/localization.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "app/platform/assets.h"
#include "app/platform/preferences.h"

namespace app {
namespace {

constexpr std::string_view kLocaleKey = "locale";

// The flag code is stored rather than derived, because it need not match the locale: "en" shows
// "us" and "ja" shows "jp".
struct LocaleRow {
  Locale locale;
  std::string_view name;
  std::string_view flagCode;
};

// The language page's rows, in its order.
const std::vector<LocaleRow>& localeTable() {
  // The first row is also the fallback locale, so reordering the rows changes more than the
  // language page.
  static const std::vector<LocaleRow> rows = {
      {{"zh", "CN"}, "简体中文", "cn"}, {{"zh", "HK"}, "繁體中文", "hk"},
      {{"en", ""}, "English", "us"},    {{"ja", ""}, "日本語", "jp"},
      {{"ko", ""}, "한국어", "kr"},     {{"vi", ""}, "Tiếng Việt", "vn"},
  };
  return rows;
}

const LocaleRow* findRow(const Locale& locale) {
  const auto& rows = localeTable();
  auto it = std::find_if(rows.begin(), rows.end(),
                         [&](const LocaleRow& row) { return row.locale == locale; });
  return it == rows.end() ? nullptr : &*it;
}

// g_get_language_names lists the environment's languages by preference, each
// followed by its less specific forms ("en_US.UTF-8", "en_US", "en", …).
std::optional<Locale> supportedSystemLocale() {
  // The match is exact, so the less specific forms matter: "en_US" is not in the table, but "en"
  // later in the list is. "zh_TW" shortens to "zh", which has no row either, and the search goes
  // on.
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    auto locale = Locale::parse(*name);
    if (locale && Localization::isSupported(*locale)) return locale;
  }
  return std::nullopt;
}

// Joins nested names with dots, as in "app" and "initializing" to "app.initializing". Values that
// are neither objects nor strings are dropped, and emplace keeps the first text if two paths give
// the same key.
void flatten(const nlohmann::json& node, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& into) {
  for (const auto& [name, value] : node.items()) {
    const std::string key = prefix.empty() ? name : prefix + "." + name;
    if (value.is_object()) {
      flatten(value, key, into);
    } else if (value.is_string()) {
      into.emplace(key, value.get<std::string>());
    }
  }
}

// Surplus arguments are ignored and surplus "{}" stay: "{} of {}" with only "3" gives "3 of {}".
// Filled text moves to the result and is not searched again, so a "{}" inside an argument is left
// as it is.
std::string fillArguments(std::string_view text, const std::vector<std::string>& args) {
  std::string result;
  std::size_t next = 0;
  for (std::size_t at = text.find("{}"); at != std::string_view::npos && next < args.size();
       at = text.find("{}")) {
    result.append(text.substr(0, at)).append(args[next++]);
    text.remove_prefix(at + 2);
  }
  return result.append(text);
}

}  // namespace

Localization& Localization::instance() {
  static Localization shared(Preferences::instance(), Assets::bundle());
  return shared;
}

Localization::Localization(Preferences& preferences, const Assets& assets)
    : preferences_(preferences), assets_(assets) {
  std::optional<Locale> chosen;
  if (auto stored = preferences_.getString(kLocaleKey)) chosen = Locale::parse(*stored);
  if (!chosen || !isSupported(*chosen)) chosen = supportedSystemLocale();
  locale_ = chosen.value_or(fallbackLocale());
  // The fallback table stays loaded for good. When the fallback is itself the current locale,
  // current_ stays empty and lookups fall through to fallback_.
  fallback_ = loadTable(fallbackLocale());
  if (locale_ != fallbackLocale()) current_ = loadTable(locale_);
}

const std::vector<Locale>& Localization::supportedLocales() {
  static const std::vector<Locale> locales = [] {
    std::vector<Locale> list;
    for (const LocaleRow& row : localeTable()) list.push_back(row.locale);
    return list;
  }();
  return locales;
}

const Locale& Localization::fallbackLocale() {
  return supportedLocales().front();
}

bool Localization::isSupported(const Locale& locale) {
  return findRow(locale) != nullptr;
}

bool Localization::setLocale(const Locale& locale) {
  if (!isSupported(locale)) return false;
  // Stored even if the locale is already in use, so one that came from the environment becomes an
  // explicit choice.
  preferences_.setString(kLocaleKey, locale.tag());
  if (locale == locale_) return true;
  locale_ = locale;
  current_ = locale_ == fallbackLocale() ? Table{} : loadTable(locale_);
  // Emitted last, so handlers that call tr() already get the new texts.
  changed_.emit();
  return true;
}

Localization::Table Localization::loadTable(const Locale& locale) const {
  Table table;
  const auto text = assets_.readText("assets/translations/" + locale.tag() + ".json");
  if (!text) return table;
  // With exceptions off, a syntax error yields a discarded value, which the object test below also
  // catches.
  const auto document = nlohmann::json::parse(*text, nullptr, false);
  if (!document.is_object()) {
    g_warning("[Localization] translations for %s are not a JSON object", locale.tag().c_str());
    return table;
  }
  flatten(document, "", table);
  return table;
}

std::string Localization::text(std::string_view key, const std::vector<std::string>& args) const {
  for (const Table* table : {&current_, &fallback_}) {
    if (auto it = table->find(key); it != table->end()) return fillArguments(it->second, args);
  }
  return std::string(key);
}

PangoLanguage* Localization::pangoLanguage() const {
  // Pango's tags are lower case: "zh-cn", "zh-hk", "ja", "ko", "vi", "en".
  return pango_language_from_string(locale_.tag().c_str());
}

std::string localeName(const Locale& locale) {
  const LocaleRow* row = findRow(locale);
  return row != nullptr ? std::string(row->name) : locale.tag();
}

std::optional<std::string> localeFlagAsset(const Locale& locale) {
  const LocaleRow* row = findRow(locale);
  if (row == nullptr) return std::nullopt;
  return "assets/flags/" + std::string(row->flagCode) + ".svg";
}

}  // namespace app
