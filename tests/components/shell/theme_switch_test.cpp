#include <gtest/gtest.h>

#include "app/components/theme/theme.h"
#include "app/services/theme_prefs.h"
#include "tests/components/shell/shell_harness.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

class ThemeSwitchTest : public ShellHarness {
 protected:
  // The page's background as the stylesheet computes it now (@oc_background),
  // as "rgb(r,g,b)" for a readable failure.
  std::string pageBackground() { return background().to_string(); }
  Gdk::RGBA background() {
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(page_->gobj()));
    GdkRGBA* color = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &color,
                          nullptr);
    Gdk::RGBA result(color, true);
    gdk_rgba_free(color);
    return result;
  }
};

TEST_F(ThemeSwitchTest, ChoosingDarkCrossFadesTheNamedColoursOver200Ms) {
  const Gdk::RGBA light("#F2F2F7"), dark("#121212");
  ASSERT_EQ(pageBackground(), light.to_string());

  app::ThemePrefs::set(app::ThemeMode::Dark);
  EXPECT_EQ(app::ThemePrefs::themeNotifier().get(), app::ThemeMode::Dark);
  advance(120ms);
  const Gdk::RGBA between = background();
  EXPECT_LT(between.get_red(), light.get_red());
  EXPECT_GT(between.get_red(), dark.get_red());
  EXPECT_EQ(app::Theme::instance().brightness(), app::Brightness::Dark)
      << "past the middle of the fade the scheme counts as dark";

  // The fade steps every 16 ms; the step after 200 ms lands on the target.
  advance(100ms);
  EXPECT_EQ(pageBackground(), dark.to_string());
  app::ThemePrefs::set(app::ThemeMode::Light);
  advance(220ms);
  EXPECT_EQ(pageBackground(), light.to_string());
}

}  // namespace
}  // namespace shell_test
