// The loading screen's status line: hidden for "", the translation of the
// key otherwise, following every change of the key and of the language.
#include <gtest/gtest.h>

#include "app/platform/localization.h"
#include "app/screens/loading_screen.h"
#include "tests/app/startup_harness.h"

namespace startup_test {
namespace {

using app::tr;

// One row of the table: the name labels the generated test, the key is put into the observable,
// and lineShown tells whether any text may be visible.
struct StatusCase {
  const char* name;
  std::string key;
  bool lineShown;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter by name
// instead of as raw bytes.
void PrintTo(const StatusCase& c, std::ostream* out) {
  *out << c.name;
}

// The fixture and the screen share one observable, so setting status is all a test does to drive
// the line.
class LoadingScreenTest : public StartupHarness {
 protected:
  void SetUp() override {
    StartupHarness::SetUp();
    if (IsSkipped()) return;
    auto page = std::make_unique<app::LoadingScreen>(status);
    screen = page.get();
    showPage(std::move(page));
  }

  std::shared_ptr<app::Observable<std::string>> status =
      std::make_shared<app::Observable<std::string>>("");
  app::LoadingScreen* screen = nullptr;
};

// Adds the parameter in a subclass, so that tests without one can still use LoadingScreenTest with
// TEST_F.
class LoadingStatusTest : public LoadingScreenTest,
                          public ::testing::WithParamInterface<StatusCase> {};

TEST_P(LoadingStatusTest, ShowsTheTranslationOfTheCurrentKey) {
  // Arrive at the key from another one: the line must follow a change.
  status->set("app.initializing");
  status->set(GetParam().key);
  const std::string expected = GetParam().lineShown ? tr(GetParam().key) : "";
  EXPECT_EQ(screen->statusText(), expected);
  // The whole list is compared: an empty key must leave no shown text at all, and a real key
  // exactly one.
  EXPECT_EQ(shownTexts(),
            GetParam().lineShown ? std::vector<std::string>{expected} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Keys, LoadingStatusTest,
                         ::testing::Values(StatusCase{"empty", "", false},
                                           StatusCase{"connecting", "app.connecting_server", true},
                                           StatusCase{"verifying", "app.verifying_account", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingScreenTest, LanguageChangeRetranslatesTheLine) {
  app::Localization& l10n = app::Localization::instance();
  const app::Locale before = l10n.locale();
  status->set("app.preparing_engine");
  const std::string first = screen->statusText();
  ASSERT_TRUE(l10n.setLocale(app::Locale{"en", ""}));
  // Both English texts are read before the language is put back, because the line and tr follow
  // the language in force at that moment. The checks come after the reset.
  const std::string shownInEnglish = screen->statusText();
  const std::string english = tr("app.preparing_engine");
  l10n.setLocale(before);
  EXPECT_EQ(shownInEnglish, english);
  EXPECT_NE(english, first) << "the two languages must differ for this test to mean anything";
  EXPECT_EQ(screen->statusText(), first);
}

}  // namespace
}  // namespace startup_test
