#pragma once
// A language with an optional country, as in "zh-CN" or "en".
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct Locale {
  std::string language;  // lower case, "zh"
  std::string country;   // upper case, "CN"; empty for a language alone

  // Reads BCP 47 tags ("zh-CN", "zh-Hant-HK") and POSIX locale names
  // ("zh_CN.UTF-8", "de_DE@euro"); a script part is skipped. None for names
  // without a language, such as "C" and "POSIX".
  static std::optional<Locale> parse(std::string_view name);

  // "zh-CN", or "en" when there is no country.
  std::string tag() const;

  // Language and country must both match: "en" is not "en-US".
  bool operator==(const Locale&) const = default;
};

}  // namespace app
