/*
 * Tests that the theme choice survives the trip between the stored preference and the notifier
 * that listeners watch. Loading is tried with valid, unknown, absent and wrongly typed values;
 * setting is checked for its order, notifier first and storage second, and for reaching the file.
 * The tests share one Preferences instance and one notifier, so each puts both into a known state
 * before it acts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/platform/preferences.h"
#include "app/services/theme_prefs.h"
#include "tests/support/loop.h"

namespace {

using app::Preferences;
using app::ThemeMode;
using app::ThemePrefs;

constexpr const char* kKey = "theme_mode";

struct StoredCase {
  const char* name;
  std::optional<std::string> stored;  // none: the key is absent
  ThemeMode expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredCase. It makes reports show the case's name instead of raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) {
  *os << c.name;
}

class ThemePrefsLoad : public ::testing::TestWithParam<StoredCase> {};

TEST_P(ThemePrefsLoad, ReadsTheStoredChoiceIntoTheNotifier) {
  const StoredCase& c = GetParam();
  if (c.stored) {
    Preferences::instance().setString(kKey, *c.stored);
  } else {
    Preferences::instance().remove(kKey);
  }
  // Start from another mode, so a load that leaves the notifier alone fails.
  ThemePrefs::themeNotifier().set(c.expected == ThemeMode::Dark ? ThemeMode::Light
                                                                : ThemeMode::Dark);
  ThemePrefs::load();
  EXPECT_EQ(ThemePrefs::themeNotifier().get(), c.expected);
}

// The stored text has to match exactly in lower case: "Dark" and "LIGHT" fall back to System, just
// like an unknown word, an empty string or an absent key.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, ThemePrefsLoad,
    ::testing::Values(StoredCase{"light", "light", ThemeMode::Light},
                      StoredCase{"dark", "dark", ThemeMode::Dark},
                      StoredCase{"system", "system", ThemeMode::System},
                      StoredCase{"capitalised_dark", "Dark", ThemeMode::System},
                      StoredCase{"upper_case_light", "LIGHT", ThemeMode::System},
                      StoredCase{"absent", std::nullopt, ThemeMode::System},
                      StoredCase{"garbage", "sepia", ThemeMode::System},
                      StoredCase{"empty", "", ThemeMode::System}),
    [](const auto& info) { return std::string(info.param.name); });

// Stands apart from the table because StoredCase holds strings, while this value has to be written
// with setBool. Starting from Dark makes the fallback to System visible.
TEST(ThemePrefsLoad, AValueOfAnotherTypeReadsAsSystem) {
  Preferences::instance().setBool(kKey, true);
  ThemePrefs::themeNotifier().set(ThemeMode::Dark);
  ThemePrefs::load();
  EXPECT_EQ(ThemePrefs::themeNotifier().get(), ThemeMode::System);
}

struct SetCase {
  ThemeMode mode;
  const char* stored;
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.stored;
}

class ThemePrefsSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(ThemePrefsSet, SwitchesTheNotifierBeforeStoringTheChoice) {
  const SetCase& c = GetParam();
  // Any mode but the one under test, so that set() is a real change: Light starts from Dark, Dark
  // and System start from Light.
  const ThemeMode other = c.mode == ThemeMode::Light ? ThemeMode::Dark : ThemeMode::Light;
  ThemePrefs::themeNotifier().set(other);
  Preferences::instance().setString(kKey, "before");

  std::vector<std::optional<std::string>> storedWhenNotified;
  // Connected after the preparation above, so that change is not recorded. The handler reads the
  // preference at the moment of notification; the expected single "before" proves both one
  // notification and a write that comes later.
  sigc::connection listener =
      ThemePrefs::themeNotifier().signal_changed().connect([&](const ThemeMode&) {
        storedWhenNotified.push_back(Preferences::instance().getString(kKey));
      });
  ThemePrefs::set(c.mode);
  // The handler refers to a local vector, while the notifier lives on after the test.
  listener.disconnect();

  EXPECT_EQ(storedWhenNotified, (std::vector<std::optional<std::string>>{"before"}))
      << "listeners switch the theme before the write";
  EXPECT_EQ(ThemePrefs::themeNotifier().get(), c.mode);
  // Written through to the file, as the next start reads it.
  app::Task<void> flushed = Preferences::instance().flush();
  // The file is complete once the flush has finished, so reading it earlier could find the old
  // value.
  ASSERT_TRUE(testing_support::pumpUntil([&] { return flushed.done(); }));
  // A second object on the same path has to take the value from the file, not from the shared
  // instance's memory.
  Preferences reread(Preferences::instance().path());
  EXPECT_EQ(reread.getString(kKey), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Modes, ThemePrefsSet,
                         ::testing::Values(SetCase{ThemeMode::Light, "light"},
                                           SetCase{ThemeMode::Dark, "dark"},
                                           SetCase{ThemeMode::System, "system"}),
                         [](const auto& info) { return std::string(info.param.stored); });

}  // namespace
