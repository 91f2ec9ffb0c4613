/*
 * Runs Localization against small translation tables in a temporary folder and a preferences file
 * beside them. The shared fixture owns both, and its start() plays a program start with a given
 * stored choice. The tests follow a locale from the stored value or the LANGUAGE variable to the
 * chosen table, its texts and the change signal. The process-wide instance is tested in a child
 * process, because it depends on environment variables and shared objects that must be set up
 * before their first use.
 */
#include "app/platform/localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/platform/assets.h"
#include "app/platform/preferences.h"
#include "tests/platform/child_checks.h"
#include "tests/platform/locale_printer.h"
#include "tests/platform/temp_dir.h"

namespace app {
namespace {

using test_platform::ChildChecks;
using test_platform::finish;
using test_platform::TempDir;

// Small tables of our own: zh-CN and en complete enough to show each
// fall-back, zh-HK broken, ko missing.
class LocalizationTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so assets_ is built over an empty folder.
  // The tables are in place before a test makes its Localization.
  LocalizationTest() {
    dir_.write("assets/translations/zh-CN.json", R"({
      "app": {"initializing": "正在初始化…", "only_zh": "仅中文"},
      "auth": {"login_title": "欢迎使用 {}", "pair": "{}：{}"},
      "misc": {"number": 5}
    })");
    dir_.write("assets/translations/en.json", R"({
      "app": {"initializing": "Initializing…"},
      "auth": {"login_title": "Welcome to {}", "pair": "{} of {}"}
    })");
    // With no "auth" section here, a login title asked for in Japanese has to come from zh-CN.
    dir_.write("assets/translations/ja.json", R"({"app": {"initializing": "初期化中…"}})");
    // The JSON stops after a key, so it cannot be parsed. zh-HK can still be chosen, but its texts
    // come from zh-CN.
    dir_.write("assets/translations/zh-HK.json", R"({"app": {"initializing": )");
  }
  // The stored choice is written in the background; let it land before the
  // folder goes.
  ~LocalizationTest() override { finish(prefs_.flush()); }

  // A localisation as the next start of the program would build it.
  Localization start(const std::optional<std::string>& stored) {
    // Without a stored value the key stays absent, which differs from storing an empty one. No
    // flush is needed, since the Localization reads the same Preferences object.
    if (stored) prefs_.setString("locale", *stored);
    return Localization(prefs_, assets_);
  }

  // The order of these members matters: the other two take their paths from dir_, and as the first
  // member it is destroyed last.
  TempDir dir_;
  Assets assets_{dir_.path()};
  Preferences prefs_{dir_.file("preferences.json")};
};

struct TextCase {
  std::string locale;
  std::string key;
  std::vector<std::string> args;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.locale << " " << c.key;
}

class LocalizationTextTest : public LocalizationTest,
                             public ::testing::WithParamInterface<TextCase> {};

TEST_P(LocalizationTextTest, FindsTheTextAndFillsItsArguments) {
  Localization l10n(prefs_, assets_);
  // The switch must succeed for zh-HK and ko too, although one table is broken and the other
  // missing. Whether a locale is accepted does not depend on its file.
  ASSERT_TRUE(l10n.setLocale(*Locale::parse(GetParam().locale)));
  EXPECT_EQ(l10n.text(GetParam().key, GetParam().args), GetParam().expected);
}

// Arguments fill the {} marks from left to right. With "{} of {}", the single argument "3" gives
// "3 of {}", so a mark without an argument stays visible, while a surplus argument is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizationTextTest,
    ::testing::Values(
        TextCase{"en", "app.initializing", {}, "Initializing…"},
        TextCase{"zh-CN", "app.initializing", {}, "正在初始化…"},
        TextCase{"en", "app.only_zh", {}, "仅中文"},               // missing here: the fallback's
        TextCase{"en", "app.nowhere", {}, "app.nowhere"},          // missing everywhere: the key
        TextCase{"zh-HK", "app.initializing", {}, "正在初始化…"},  // unreadable file
        TextCase{"ko", "app.initializing", {}, "正在初始化…"},     // no file
        TextCase{"zh-CN", "misc.number", {}, "misc.number"},       // not a text
        TextCase{"zh-CN", "app", {}, "app"},                       // a section, not a text
        TextCase{"en", "auth.login_title", {"Orvane"}, "Welcome to Orvane"},
        TextCase{"en", "auth.pair", {"3", "10"}, "3 of 10"},
        TextCase{"en", "auth.pair", {"3"}, "3 of {}"},
        TextCase{"en", "auth.login_title", {"A", "B"}, "Welcome to A"},
        TextCase{"zh-CN", "auth.pair", {"{}", "x"}, "{}：x"},  // arguments are not re-read
        TextCase{"ja", "auth.login_title", {"Orvane"}, "欢迎使用 Orvane"}));

struct StartCase {
  std::string language;  // the LANGUAGE environment variable
  std::optional<std::string> stored;
  std::string expected;
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << "LANGUAGE=" << c.language << ", stored " << c.stored.value_or("nothing");
}

class LocalizationStartTest : public LocalizationTest,
                              public ::testing::WithParamInterface<StartCase> {
 protected:
  void SetUp() override {
    // The value is copied into a string because the pointer from g_getenv may not outlive the
    // g_setenv that follows.
    if (const char* old = g_getenv("LANGUAGE")) savedLanguage_ = old;
    g_setenv("LANGUAGE", GetParam().language.c_str(), TRUE);
  }
  void TearDown() override {
    // A variable that was absent is removed again instead of being set to an empty text, so later
    // tests see the environment as it was.
    if (savedLanguage_) {
      g_setenv("LANGUAGE", savedLanguage_->c_str(), TRUE);
    } else {
      g_unsetenv("LANGUAGE");
    }
  }

 private:
  std::optional<std::string> savedLanguage_;
};

TEST_P(LocalizationStartTest, PicksTheStoredThenTheSystemThenTheFallbackLocale) {
  const Localization l10n = start(GetParam().stored);
  EXPECT_EQ(l10n.locale().tag(), GetParam().expected);
}

// A system locale may match by language alone: "en_US.UTF-8" gives en. A stored one must match
// exactly: "en-US" is passed over, and with LANGUAGE=C the result is zh-CN. LANGUAGE may also be a
// list, so "fr_FR:ko_KR.UTF-8" skips the unsupported French and takes ko. zh_TW does not borrow
// zh-HK but ends at the fallback.
INSTANTIATE_TEST_SUITE_P(
    Environments, LocalizationStartTest,
    ::testing::Values(
        StartCase{"ja_JP.UTF-8", std::nullopt, "ja"}, StartCase{"en_US.UTF-8", std::nullopt, "en"},
        StartCase{"zh_HK.UTF-8", std::nullopt, "zh-HK"}, StartCase{"vi_VN", std::nullopt, "vi"},
        StartCase{"fr_FR:ko_KR.UTF-8", std::nullopt, "ko"},
        StartCase{"zh_TW.UTF-8", std::nullopt, "zh-CN"}, StartCase{"de_DE", std::nullopt, "zh-CN"},
        StartCase{"C", std::nullopt, "zh-CN"}, StartCase{"ja_JP.UTF-8", "en", "en"},
        StartCase{"ja_JP.UTF-8", "zh-HK", "zh-HK"}, StartCase{"ja_JP.UTF-8", "fr-FR", "ja"},
        StartCase{"ja_JP.UTF-8", "not a locale", "ja"}, StartCase{"C", "en-US", "zh-CN"}));

TEST_F(LocalizationTest, ChosenLocaleIsStoredAnnouncedAndRestoredAtTheNextStart) {
  Localization l10n(prefs_, assets_);
  int changes = 0;
  l10n.signal_changed().connect([&] { ++changes; });
  ASSERT_TRUE(l10n.setLocale(Locale{"ja", ""}));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(l10n.text("app.initializing"), "初期化中…");
  // The choice is readable from the preferences at once, before anything is known to be on disk.
  EXPECT_EQ(prefs_.getString("locale"), "ja");

  // The second store reads the same path, so the background write has to be finished first, or the
  // old contents could be loaded.
  finish(prefs_.flush());
  Preferences reloaded(prefs_.path());
  EXPECT_EQ(Localization(reloaded, assets_).locale(), (Locale{"ja", ""}));
}

// The fallback is also a locale that can be chosen, so leaving English for it must replace the
// English texts and not merely fill gaps in them.
TEST_F(LocalizationTest, SwitchingBackToTheFallbackShowsItsTexts) {
  Localization l10n = start("en");
  ASSERT_TRUE(l10n.setLocale(Locale{"zh", "CN"}));
  EXPECT_EQ(l10n.text("app.initializing"), "正在初始化…");
}

TEST_F(LocalizationTest, ChoosingTheCurrentLocaleAnnouncesNothing) {
  Localization l10n = start("en");
  int changes = 0;
  l10n.signal_changed().connect([&] { ++changes; });
  // True means that the locale is in force, not that something changed, so choosing the current
  // one succeeds without a signal.
  EXPECT_TRUE(l10n.setLocale(Locale{"en", ""}));
  EXPECT_EQ(changes, 0);
}

TEST_F(LocalizationTest, UnsupportedLocaleIsRefusedAndChangesNothing) {
  Localization l10n = start("en");
  int changes = 0;
  l10n.signal_changed().connect([&] { ++changes; });
  // Both parts must match a supported locale. English with a country is refused although plain en
  // is supported, and zh without a country is refused although zh-CN and zh-HK are.
  for (const Locale& refused : {Locale{"fr", "FR"}, Locale{"en", "US"}, Locale{"zh", ""}}) {
    EXPECT_FALSE(l10n.setLocale(refused)) << refused.tag();
  }
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(l10n.locale(), (Locale{"en", ""}));
  // A refusal must leave the stored choice alone too, or the next start would read a locale that
  // cannot be used.
  EXPECT_EQ(prefs_.getString("locale"), "en");
}

// The vector comparison checks the order as well as the contents, so adding or moving a locale
// means changing this list too.
TEST(LocalizationLocales, SupportedInTheLanguagePageOrderWithZhCnFirst) {
  std::vector<std::string> tags;
  for (const Locale& locale : Localization::supportedLocales()) tags.push_back(locale.tag());
  EXPECT_EQ(tags, (std::vector<std::string>{"zh-CN", "zh-HK", "en", "ja", "ko", "vi"}));
  EXPECT_EQ(Localization::fallbackLocale(), (Locale{"zh", "CN"}));
}

struct PangoCase {
  std::string locale;
  std::string pango;
};

void PrintTo(const PangoCase& c, std::ostream* out) {
  *out << c.locale;
}

class LocalizationPangoTest : public LocalizationTest,
                              public ::testing::WithParamInterface<PangoCase> {};

// Chinese needs the region in its Pango tag to tell the two sets of glyph forms apart. Pango keeps
// tags in lower case, hence "zh-cn" for zh-CN.
TEST_P(LocalizationPangoTest, GivesEachLanguageItsOwnGlyphForms) {
  const Localization l10n = start(GetParam().locale);
  EXPECT_STREQ(pango_language_to_string(l10n.pangoLanguage()), GetParam().pango.c_str());
}

INSTANTIATE_TEST_SUITE_P(Locales, LocalizationPangoTest,
                         ::testing::Values(PangoCase{"zh-CN", "zh-cn"}, PangoCase{"zh-HK", "zh-hk"},
                                           PangoCase{"en", "en"}, PangoCase{"ja", "ja"},
                                           PangoCase{"ko", "ko"}, PangoCase{"vi", "vi"}));

struct TableCase {
  std::string locale;
  std::string name;
  std::optional<std::string> flag;
};

void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.locale;
}

class LocaleTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(LocaleTableTest, NameAndFlagOfTheLanguagePage) {
  const Locale locale = *Locale::parse(GetParam().locale);
  EXPECT_EQ(localeName(locale), GetParam().name);
  EXPECT_EQ(localeFlagAsset(locale), GetParam().flag);
}

// The last two rows are outside the table: the name falls back to the tag and there is no flag.
// "en-US" does not borrow the row of "en", so the lookup takes the country into account.
INSTANTIATE_TEST_SUITE_P(Rows, LocaleTableTest,
                         ::testing::Values(TableCase{"zh-CN", "简体中文", "assets/flags/cn.svg"},
                                           TableCase{"zh-HK", "繁體中文", "assets/flags/hk.svg"},
                                           TableCase{"en", "English", "assets/flags/us.svg"},
                                           TableCase{"ja", "日本語", "assets/flags/jp.svg"},
                                           TableCase{"ko", "한국어", "assets/flags/kr.svg"},
                                           TableCase{"vi", "Tiếng Việt", "assets/flags/vn.svg"},
                                           TableCase{"fr-FR", "fr-FR", std::nullopt},
                                           TableCase{"en-US", "en-US", std::nullopt}));

// The process-wide instance and tr() read the preferences of the support
// directory and the bundle's assets; a fresh process with its own data folder
// keeps that away from the user's real files.
[[noreturn]] void checkProcessWideLocalization(const std::string& root) {
  // Both variables must be set before anything in this process asks for the data folder or the
  // system languages, since GLib remembers what it found.
  g_setenv("XDG_DATA_HOME", (root + "/share").c_str(), TRUE);
  // British English is not in the supported list, so the first check below also shows that the
  // system locale is matched by language.
  g_setenv("LANGUAGE", "en_GB.UTF-8", TRUE);
  const TempDir assets;
  assets.write("assets/translations/zh-CN.json", R"({"auth": {"pair": "{}：{}"}})");
  assets.write("assets/translations/en.json", R"({"auth": {"pair": "{} of {}"}})");
  assets.write("assets/translations/ja.json", R"({"auth": {"pair": "{}／{}"}})");
  // The shared assets must point at the test tables before the first tr() looks up a text.
  Assets::bundle().setDataDirectory(assets.path());

  ChildChecks checks;
  // The calls mix int, long, unsigned, std::string and C string arguments, so each of these must
  // be turned into text by tr() itself. The results also show which table was used: "3 of 10" can
  // only come from en.json.
  checks.expect(tr("auth.pair", 3, std::string("10")) == "3 of 10", "tr() in the system language");
  checks.expect(tr("auth.pair", -1L, "x") == "-1 of x", "tr() with a long and a C string");
  checks.expect(tr("auth.missing") == "auth.missing", "tr() of an unknown key");
  Localization::instance().setLocale(Locale{"ja", ""});
  checks.expect(tr("auth.pair", 1u, 2) == "1／2", "tr() after switching");
  // The choice is written in the background, so it is flushed before a second store opens the file
  // to look for it.
  finish(Preferences::instance().flush());
  const Preferences stored(root + "/share/app.pemtra.app.qiv/preferences.json");
  checks.expect(stored.getString("locale") == "ja", "choice not in the support directory");
  // The process ends in exitWithResult(), so the destructors of local objects do not run and both
  // folders are removed by hand.
  TempDir::removeTree(root);
  TempDir::removeTree(assets.path());
  checks.exitWithResult();
}

TEST(LocalizationInstance, TrUsesTheBundleAssetsAndStoresTheChoiceInTheSupportDirectory) {
  // In this style gtest starts the test program anew for the child instead of just forking, so
  // nothing that earlier tests made GLib remember is carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TempDir root;
  EXPECT_EXIT(checkProcessWideLocalization(root.path()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace app
