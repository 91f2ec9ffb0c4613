// Text is shaped in the interface language, for widgets made before and after
// a change of language.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "app/interface_language.h"
#include "app/platform/localization.h"
#include "tests/support/loop.h"
#include "tests/support/x_server.h"

namespace {

std::string languageOf(Gtk::Widget& widget) {
  return pango_language_to_string(pango_context_get_language(widget.get_pango_context()->gobj()));
}

TEST(InterfaceLanguageTest, LabelsFollowTheChosenLanguage) {
  if (!testing_support::initGtkOnPrivateServer()) GTEST_SKIP() << "needs a display";
  app::Localization& l10n = app::Localization::instance();
  const app::Locale before = l10n.locale();
  ASSERT_TRUE(l10n.setLocale(app::Locale{"zh", "HK"}));
  app::followInterfaceLanguage(l10n);

  Gtk::Window window;
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label early("香港");
  box.add(early);
  window.add(box);  // the label joins the window's tree with its box
  EXPECT_EQ(languageOf(early), "zh-hk");

  ASSERT_TRUE(l10n.setLocale(app::Locale{"ja", ""}));
  Gtk::Label late("日本");
  box.add(late);
  EXPECT_EQ(languageOf(early), "ja");
  EXPECT_EQ(languageOf(late), "ja");

  l10n.setLocale(before);
  EXPECT_EQ(languageOf(early), pango_language_to_string(l10n.pangoLanguage()));
}

}  // namespace
