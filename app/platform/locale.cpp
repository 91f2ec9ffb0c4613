/*
 * Reduces a locale name to a language and a country in fixed letter case, so that two Locale
 * values can be compared field by field. Parsing cuts off the POSIX suffix, checks the language,
 * steps over a script and takes a region if one follows.
 */
#include "app/platform/locale.h"

#include <glib.h>

#include <algorithm>
#include <vector>

namespace app {
namespace {

// ASCII only, whatever the process's C locale says about other bytes.
bool allLetters(std::string_view text) {
  // True for an empty text as well, so callers check the size too.
  return std::all_of(text.begin(), text.end(), [](char c) { return g_ascii_isalpha(c); });
}
bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return g_ascii_isdigit(c); });
}

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = g_ascii_tolower(c);
  return result;
}
std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = g_ascii_toupper(c);
  return result;
}

// The parts are views into the text behind `name` and must not outlive it. An empty name gives no
// parts.
std::vector<std::string_view> subtags(std::string_view name) {
  std::vector<std::string_view> parts;
  while (!name.empty()) {
    const auto cut = name.find_first_of("-_");
    parts.push_back(name.substr(0, cut));
    if (cut == std::string_view::npos) break;
    name.remove_prefix(cut + 1);
  }
  return parts;
}

}  // namespace

std::optional<Locale> Locale::parse(std::string_view name) {
  // POSIX names carry a code set and a modifier after the country.
  name = name.substr(0, name.find_first_of(".@"));
  const std::vector<std::string_view> parts = subtags(name);
  if (parts.empty()) return std::nullopt;
  const std::string_view language = parts[0];
  // "C" is too short and "POSIX" too long to be a language.
  if (language.size() < 2 || language.size() > 3 || !allLetters(language)) return std::nullopt;

  Locale locale{lower(language), ""};
  std::size_t next = 1;
  // In "zh-Hant-HK", "Hant" is skipped and "HK" becomes the country.
  if (next < parts.size() && parts[next].size() == 4 && allLetters(parts[next])) ++next;
  if (next < parts.size()) {
    const std::string_view region = parts[next];
    // Three digits are a region too, as in "es-419"; anything else leaves the country empty.
    if ((region.size() == 2 && allLetters(region)) || (region.size() == 3 && allDigits(region))) {
      locale.country = upper(region);
    }
  }
  return locale;
}

std::string Locale::tag() const {
  return country.empty() ? language : language + "-" + country;
}

}  // namespace app
