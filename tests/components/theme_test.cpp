#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/components/theme/color_scheme.h"
#include "app/components/theme/curves.h"
#include "app/components/theme/theme.h"

namespace {

using app::Brightness;
using app::Color;
using app::ColorScheme;

double luminance(const Color& c) {
  // Undoes the sRGB transfer curve, since the weights below apply to linear light. Channels are
  // expected in 0..1; the straight segment covers values up to 0.04045 and the power curve the
  // rest.
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const Color& a, const Color& b) {
  double la = luminance(a), lb = luminance(b);
  // Sorting by luminance makes the order of the arguments irrelevant. Black against white gives (1
  // + 0.05) / (0 + 0.05) = 21, equal colours give 1, and the 0.05 keeps the divisor above zero for
  // black.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class SchemeFromSeed : public ::testing::TestWithParam<std::string> {};

// Whatever colour a service picks, text on its buttons and pages stays legible.
TEST_P(SchemeFromSeed, KeepsReadableContrastInBothThemes) {
  auto seed = Color::fromHex(GetParam());
  // A fatal check, because the loop dereferences the result.
  ASSERT_TRUE(seed);
  for (auto b : {Brightness::Light, Brightness::Dark}) {
    auto s = ColorScheme::fromSeed(*seed, b);
    SCOPED_TRACE(b == Brightness::Light ? "light" : "dark");
    // The floors follow use: 4.5 for button text, 7 for main text on either backdrop, 3 for
    // secondary text and for the primary colour as a shape on a card.
    EXPECT_GE(contrast(s.primary, s.onPrimary), 4.5);
    EXPECT_GE(contrast(s.onSurface, s.background), 7.0);
    EXPECT_GE(contrast(s.onSurface, s.card), 7.0);
    EXPECT_GE(contrast(s.onSurfaceVariant, s.card), 3.0);
    EXPECT_GE(contrast(s.primary, s.card), 3.0) << "primary must stand out on cards";
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SchemeFromSeed,
                         ::testing::Values("#7154fe", "#22B83D", "#FFFF00", "#000000", "#FFFFFF",
                                           "#00BCD4", "#E53935"));

TEST(SchemeFromSeed, KeepsTheSeedsHueAndTheFixedPageBackgrounds) {
  auto seed = *Color::fromHex("#7154fe");
  auto light = ColorScheme::fromSeed(seed, Brightness::Light);
  auto dark = ColorScheme::fromSeed(seed, Brightness::Dark);
  // A violet seed gives a violet primary: blue and red above green.
  for (const auto& p : {light.primary, dark.primary}) {
    EXPECT_GT(p.b, p.g);
    EXPECT_GT(p.r, p.g);
  }
  EXPECT_EQ(light.background, Color::fromArgb(0xFFF2F2F7));
  EXPECT_EQ(dark.background, Color::fromArgb(0xFF121212));
}

TEST(SchemeCrossFade, EndsExactlyOnTheTargetSchemeInEveryRole) {
  auto seed = *Color::fromHex("#7154fe");
  auto light = ColorScheme::fromSeed(seed, Brightness::Light);
  auto dark = ColorScheme::fromSeed(seed, Brightness::Dark);
  // Exact equality, not nearness: both ends must come back without any rounding residue, or a
  // finished fade would differ from the target scheme.
  EXPECT_EQ(ColorScheme::lerp(light, dark, 0), light);
  EXPECT_EQ(ColorScheme::lerp(light, dark, 1), dark);
  auto mid = ColorScheme::lerp(light, dark, 0.5);
  EXPECT_EQ(mid.background, Color::lerp(light.background, dark.background, 0.5));
}

TEST(ColorHex, ParsesOnlySixDigitColours) {
  // Parsing adds full opacity (FF), accepts either letter case and treats the leading # as
  // optional. An empty result compares unequal to a colour, so a failed parse fails the check
  // without being dereferenced.
  EXPECT_EQ(Color::fromHex("#7154fe"), Color::fromArgb(0xFF7154FE));
  EXPECT_EQ(Color::fromHex("22B83D"), Color::fromArgb(0xFF22B83D));
  EXPECT_FALSE(Color::fromHex("#7154f"));
  EXPECT_FALSE(Color::fromHex("#7154fg"));
  EXPECT_FALSE(Color::fromHex(""));
}

TEST(ThemeResolve, SystemModeFollowsTheDesktop) {
  using app::ThemeMode;
  // The desktop flag decides only in System mode; the last two checks pass a flag that contradicts
  // the explicit mode and expect it to be ignored.
  EXPECT_EQ(app::Theme::resolve(ThemeMode::System, true), Brightness::Dark);
  EXPECT_EQ(app::Theme::resolve(ThemeMode::System, false), Brightness::Light);
  EXPECT_EQ(app::Theme::resolve(ThemeMode::Light, true), Brightness::Light);
  EXPECT_EQ(app::Theme::resolve(ThemeMode::Dark, false), Brightness::Dark);
}

TEST(ThemeStylesheet, DefinesTheSheetColourOfEachBrightness) {
  auto seed = *Color::fromHex("#7154fe");
  auto dark = app::Theme::colorDefinitions(ColorScheme::fromSeed(seed, Brightness::Dark));
  auto light = app::Theme::colorDefinitions(ColorScheme::fromSeed(seed, Brightness::Light));
  // The match covers the whole definition, so the rgba() spacing, the three decimals of the alpha
  // and the closing semicolon are part of what is checked.
  EXPECT_NE(dark.find("@define-color oc_sheet rgba(26,26,46,1.000);"), std::string::npos) << dark;
  EXPECT_NE(light.find("@define-color oc_sheet rgba(255,255,255,1.000);"), std::string::npos);
  EXPECT_NE(light.find("@define-color oc_background rgba(242,242,247,1.000);"), std::string::npos);
}

// GTK drops the rest of a block after a syntax fault, so one missing brace
// silently unstyles every screen whose classes follow it.
TEST(ThemeStylesheet, ParsesWithoutAFaultWithEachBrightnessColours) {
  auto seed = *Color::fromHex("#7154fe");
  app::Theme::instance().attach(seed);  // registers the stylesheet resource
  GBytes* bytes = g_resources_lookup_data("/app/pemtra/orvane/style.css",
                                          G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  ASSERT_NE(bytes, nullptr);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  const std::string sheet(data, size);
  g_bytes_unref(bytes);
  for (auto b : {Brightness::Light, Brightness::Dark}) {
    auto provider = Gtk::CssProvider::create();
    std::vector<std::string> faults;
    provider->signal_parsing_error().connect(
        [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
          faults.push_back(std::to_string(section->get_start_line() + 1) + ": " + error.what());
        });
    try {
      provider->load_from_data(app::Theme::colorDefinitions(ColorScheme::fromSeed(seed, b)) + sheet);
    } catch (const Glib::Error&) {
      // The faults were reported through the signal.
    }
    EXPECT_THAT(faults, ::testing::IsEmpty());
  }
}

struct CurveCase {
  app::Curve curve;
  double t;
  double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CurveCase; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const CurveCase& c, std::ostream* os) {
  *os << "curve " << static_cast<int>(c.curve) << " at " << c.t;
}

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, MatchTheirCubicBezierDefinitions) {
  // The tolerance suits a table rounded to four decimals. The row at 1.7 expects 1.0, so a time
  // past the end has to be held at the final value.
  EXPECT_NEAR(app::applyCurve(GetParam().curve, GetParam().t), GetParam().expected, 1e-3);
}

// Reference values of the CSS/Material cubic Béziers.
INSTANTIATE_TEST_SUITE_P(
    Table, Curves,
    ::testing::Values(CurveCase{app::Curve::Linear, 0.3, 0.3},
                      CurveCase{app::Curve::EaseInOut, 0.5, 0.5},
                      CurveCase{app::Curve::EaseInOutCubic, 0.5, 0.5169},
                      CurveCase{app::Curve::EaseOut, 0.5, 0.6846},
                      CurveCase{app::Curve::EaseOutCubic, 0.5, 0.8751},
                      CurveCase{app::Curve::EaseIn, 0.5, 0.3153},
                      CurveCase{app::Curve::EaseOutCubic, 0.0, 0.0},
                      CurveCase{app::Curve::EaseOutCubic, 1.0, 1.0},
                      CurveCase{app::Curve::EaseOut, 1.7, 1.0}));

}  // namespace
