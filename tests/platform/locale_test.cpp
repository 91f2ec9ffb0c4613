/*
 * Feeds locale names in several spellings to Locale::parse and compares the language and country
 * it returns with a table. An empty expected value means that the name must be rejected. A
 * separate test builds Locale values by hand and checks their tag and equality.
 */
#include "app/platform/locale.h"

#include <gtest/gtest.h>

#include "tests/platform/locale_printer.h"

namespace app {
namespace {

struct ParseCase {
  std::string name;
  std::optional<Locale> expected;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << '"' << c.name << '"';
}

class LocaleParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LocaleParseTest, ReadsLanguageAndCountry) {
  const auto parsed = Locale::parse(GetParam().name);
  // Either both sides hold a value or neither does, which has to be settled before expected is
  // dereferenced below.
  ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value());
  if (parsed) {
    EXPECT_EQ(parsed->language, GetParam().expected->language);
    EXPECT_EQ(parsed->country, GetParam().expected->country);
  }
}

// The second part is not taken blindly as the country: "zh-Hant-HK" skips the script and gives HK,
// "zh-Hans" and "en-x" give no country, and "es-419" keeps its three digits.
INSTANTIATE_TEST_SUITE_P(
    Names, LocaleParseTest,
    ::testing::Values(
        ParseCase{"zh-CN", Locale{"zh", "CN"}}, ParseCase{"en", Locale{"en", ""}},
        ParseCase{"zh_HK.UTF-8", Locale{"zh", "HK"}}, ParseCase{"EN-us", Locale{"en", "US"}},
        ParseCase{"zh-Hant-HK", Locale{"zh", "HK"}}, ParseCase{"zh-Hans", Locale{"zh", ""}},
        ParseCase{"de_DE@euro", Locale{"de", "DE"}}, ParseCase{"vi.UTF-8", Locale{"vi", ""}},
        ParseCase{"es-419", Locale{"es", "419"}}, ParseCase{"fil_PH", Locale{"fil", "PH"}},
        ParseCase{"en-x", Locale{"en", ""}}, ParseCase{"C", std::nullopt},
        ParseCase{"C.UTF-8", std::nullopt}, ParseCase{"POSIX", std::nullopt},
        ParseCase{"", std::nullopt}, ParseCase{"english", std::nullopt},
        ParseCase{"z1-CN", std::nullopt}));

TEST(Locale, TagAndEqualityUseLanguageAndCountry) {
  EXPECT_EQ((Locale{"zh", "CN"}).tag(), "zh-CN");
  EXPECT_EQ((Locale{"en", ""}).tag(), "en");
  EXPECT_EQ(Locale::parse("zh_CN.UTF-8"), (Locale{"zh", "CN"}));
  EXPECT_NE((Locale{"en", ""}), (Locale{"en", "US"}));
  EXPECT_NE((Locale{"zh", "CN"}), (Locale{"zh", "HK"}));
  EXPECT_NE((Locale{"zh", "CN"}), (Locale{"zh", ""}));
}

}  // namespace
}  // namespace app
