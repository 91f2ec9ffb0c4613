#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/components/world_map/dot_grid_painter.h"
#include "app/components/world_map/dot_map_widget.h"
#include "app/components/world_map/dot_projection.h"
#include "app/components/world_map/land_mask.h"
#include "app/services/theme_prefs.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using namespace std::chrono_literals;
using app::Color;
using app::WorldMapValues;

class DotMapTest : public kit_test::KitTest {
 protected:
  // Builds the widget and shows it at the size on which the pixel positions in these tests rest. A
  // managed widget belongs to the container it is put in, so map_ only borrows it.
  app::_DotMapWidget& place(WorldMapValues values) {
    map_ = Gtk::make_managed<app::_DotMapWidget>(std::move(values));
    show(*map_, 400, 647);
    return *map_;
  }

  // Call this before place(), so that the cross-fade is over when the map is first drawn and
  // compared with primary().
  void useDarkTheme() {
    app::ThemePrefs::themeNotifier().set(app::ThemeMode::Dark);
    clock_.advance(1s);  // past the theme's cross-fade
  }

  // Reads the scheme at the time of the call, so the expected colour follows a theme switch made
  // earlier in the test.
  static Color primary() { return app::Theme::instance().scheme().primary; }

  // The strongest opacity painted in a box of the rendering.
  static double strongestAlpha(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int left, int top,
                               int width, int height) {
    // Starts at 0, so an empty box counts as fully transparent. The right and bottom edges are
    // exclusive, and the box must lie inside the surface.
    double strongest = 0;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x)
        strongest = std::max(strongest, pixel(surface, x, y).a);
    }
    return strongest;
  }

  app::_DotMapWidget* map_ = nullptr;
};

struct MarkerRowCase {
  double verticalOffset;
  double row;  // 323.5 less 251.85 × the offset
};

class MarkerRow : public DotMapTest, public ::testing::WithParamInterface<MarkerRowCase> {};

TEST_P(MarkerRow, DrawsTheMarkerAboveTheCentreByTheOffset) {
  place({.latitude = 35.68, .longitude = 139.69, .verticalOffset = GetParam().verticalOffset});
  const auto centre = map_->markerCentre();
  // A fatal check, because the centre is dereferenced next.
  ASSERT_TRUE(centre);
  EXPECT_DOUBLE_EQ(centre->first, 200);
  EXPECT_NEAR(centre->second, GetParam().row, 0.01);
  auto surface = render(*map_);
  // Pixels have whole rows: 197.57 is sampled at 198 and 298.31 at 298, both well within the dot's
  // radius of 6.
  const int row = static_cast<int>(std::lround(GetParam().row));
  EXPECT_TRUE(sameColor(pixel(surface, 200, row), primary()));
  EXPECT_TRUE(sameColor(pixel(surface, 204, row), primary())) << "a solid dot of radius 6";
  EXPECT_FALSE(sameColor(pixel(surface, 200, row + 10), primary())) << "only the halo 10 below";
}

INSTANTIATE_TEST_SUITE_P(Offsets, MarkerRow,
                         ::testing::Values(MarkerRowCase{0.5, 197.57}, MarkerRowCase{0.1, 298.31}));

TEST_F(DotMapTest, TheMarkerIsGreenWhileProtected) {
  place({.latitude = 35.68, .longitude = 139.69, .connected = true});
  // The row is taken from the widget, so this test depends on the marker's colour and not on the
  // default vertical offset.
  const auto centre = *map_->markerCentre();
  EXPECT_TRUE(sameColor(pixel(render(*map_), 200, std::lround(centre.second)), app::kStatusGood));
}

TEST_F(DotMapTest, NoMarkerIsDrawnWithoutALocation) {
  place({.latitude = 35.68, .verticalOffset = 0.5});
  EXPECT_FALSE(map_->markerCentre());
  // Nothing but faint land dots where the marker would be.
  EXPECT_LT(strongestAlpha(render(*map_), 190, 188, 20, 20), 0.2);
}

struct GridCase {
  const char* name;
  double latitude, longitude;
  bool dark;
  // Land is expected at 0.1 in the light theme and 0.5 in the dark one.
  double dotAlpha;  // at the grid point in the middle; 0: sea
};

class DotGrid : public DotMapTest, public ::testing::WithParamInterface<GridCase> {};

// The middle of the map, (200, 320), is a grid point: 8 × 25 by 8 × 40.
TEST_P(DotGrid, DotsLandInThePrimaryColourAndLeavesTheSeaEmpty) {
  const GridCase& c = GetParam();
  if (c.dark) useDarkTheme();
  place({.latitude = c.latitude, .longitude = c.longitude});
  auto surface = render(*map_);
  const Color dot = pixel(surface, 200, 320);
  EXPECT_NEAR(dot.a, c.dotAlpha, 0.02);
  if (c.dotAlpha > 0) {
    // Opacity is already checked, so both sides are made opaque to compare colour alone. The wide
    // tolerance is needed because colour stored multiplied by an alpha of 0.1 keeps only about 26
    // of 256 levels per channel.
    EXPECT_TRUE(sameColor(dot.withAlpha(1), primary().withAlpha(1), 0.05));
    // Four pixels right and down is the middle of an 8-pixel cell, the point farthest from the
    // surrounding dots.
    EXPECT_EQ(pixel(surface, 204, 324).a, 0) << "between dots";
  }
}

// Central Africa's middle row shows 2.8° S, 20° E (Congo); the Pacific's
// 7.8° S, 160° W (open sea).
INSTANTIATE_TEST_SUITE_P(Table, DotGrid,
                         ::testing::Values(GridCase{"AfricaLight", 5, 20, false, 0.1},
                                           GridCase{"AfricaDark", 5, 20, true, 0.5},
                                           GridCase{"PacificLight", 0, -160, false, 0},
                                           GridCase{"PacificDark", 0, -160, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Around 35° N 104° E at zoom 2.5 (0.248° a pixel, the middle row at 5° N):
// the grid point (136, 216) is Tibet, 31.6° N 88.1° E; (384, 264) the open
// Pacific, 19.8° N 149.6° E.
TEST_F(DotMapTest, TheWorldViewBeforeALocationShowsLandAndSea) {
  place({});
  auto surface = render(*map_);
  EXPECT_NEAR(pixel(surface, 136, 216).a, 0.1, 0.02);
  EXPECT_EQ(pixel(surface, 384, 264).a, 0);
  // Visits 50 columns by 81 rows, 4050 grid points, and counts those above 0.05, half the opacity
  // of a light-theme dot. The count must lie above 1012 and below 2430, which catches a map that
  // is nearly all sea or nearly all land.
  int grid = 0, dots = 0;
  for (int y = 0; y < 647; y += 8) {
    for (int x = 0; x < 400; x += 8, ++grid) dots += pixel(surface, x, y).a > 0.05;
  }
  EXPECT_GT(dots, grid / 4) << "Asia's land";
  EXPECT_LT(dots, grid * 3 / 5) << "the seas around it";
}

// An empty string and a missing value are separate cases, and both must leave the label out.
struct LabelCase {
  const char* name;
  std::optional<std::string> city, country;
  bool drawn;
};

class LabelDrawing : public DotMapTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelDrawing, WritesThePlaceTwentyTwoBelowTheMarker) {
  const LabelCase& c = GetParam();
  place({.latitude = 0, .longitude = -160, .city = c.city, .country = c.country});
  const auto centre = *map_->markerCentre();
  // The fraction of the centre is dropped, so the box starts on the whole row at or just above the
  // label's top.
  const int top = static_cast<int>(centre.second) + 22;
  auto surface = render(*map_);
  // Over open sea: only the label can be painted there.
  const double ink = strongestAlpha(surface, 120, top, 160, 16);
  if (c.drawn) {
    EXPECT_GT(ink, 0.4);
    // Rows 17 to 21 below the centre must stay clear. Without this check, text drawn a few pixels
    // too high would still put enough ink in the main box to pass.
    EXPECT_LT(strongestAlpha(surface, 120, top - 5, 160, 5), 0.05) << "text above its top";
  } else {
    EXPECT_LT(ink, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LabelDrawing,
                         ::testing::Values(LabelCase{"CountryOnly", "", "Japan", true},
                                           LabelCase{"CityAndCountry", "Tokyo", "Japan", true},
                                           LabelCase{"BothEmpty", "", "", false},
                                           LabelCase{"NeitherGiven", std::nullopt, std::nullopt,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DotMapTest, ThePulseRingWidensAndFades) {
  place({.latitude = 0, .longitude = -160, .connected = true});
  const auto centre = *map_->markerCentre();
  const int x = 200, y = static_cast<int>(std::lround(centre.second));
  // Half way through the first pulse: ease-out(0.5) = 0.685, so the ring
  // has a radius of 6 + 26 × 0.685 = 23.8 and 0.3 × 0.315 = 9.5 % opacity.
  advance(1000ms);
  auto surface = render(*map_);
  double ringAlpha = 0;
  // The ring at 23.8 falls between pixel rows, so the strongest of the five rows from 22 to 26
  // above the centre is taken instead of one exact row.
  for (int dy = 22; dy <= 26; ++dy) ringAlpha = std::max(ringAlpha, pixel(surface, x, y - dy).a);
  EXPECT_NEAR(ringAlpha, 0.095, 0.02);
  // Clear pixels at 19 and 29 enclose the ring from both sides: a filled disc would fail the first
  // check and a ring grown too far the second.
  EXPECT_EQ(pixel(surface, x, y - 19).a, 0) << "inside the ring, outside the halo";
  EXPECT_EQ(pixel(surface, x, y - 29).a, 0) << "outside the ring";
}

}  // namespace

namespace {

// The grid drawn the plain way: one arc per land point.
Cairo::RefPtr<Cairo::ImageSurface> arcPerDot(const app::DotGridScene& scene) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, scene.width, scene.height);
  auto cr = Cairo::Context::create(surface);
  const app::DotProjection projection(scene.view, scene.verticalOffset, scene.width, scene.height);
  constexpr double spacing = app::_DotGridPainter::kSpacing;
  for (int i = 0; i <= std::ceil(scene.height / spacing); ++i) {
    const double latitude = projection.latitudeAt(spacing * i);
    for (int j = 0; j <= std::ceil(scene.width / spacing); ++j) {
      if (!app::LandMask::world().isLandAt(latitude, projection.longitudeAt(spacing * j))) continue;
      cr->begin_new_sub_path();
      cr->arc(spacing * j, spacing * i, app::_DotGridPainter::kDotRadius, 0, 2 * M_PI);
    }
  }
  cr->set_source_rgba(scene.color.r, scene.color.g, scene.color.b, scene.color.a);
  cr->fill();
  return surface;
}

// Sizes that are not whole grids cut the last column and row of dots; the
// views cover runs of land that start and end at the picture's edges.
TEST(DotGridPainter, DrawsEveryLandPointAsOneArcWouldAtAnySize) {
  const app::DotGridScene scenes[] = {
      {{35, 104, 2.5}, 0.5, 400, 647, Color{0.44, 0.33, 1, 0.5}},
      {{48.9, 2.3, 4.5}, 0.1, 403, 301, Color{0.1, 0.2, 0.3, 1}},
      {{0, 20, 2.5}, 0.5, 1277, 798, Color{1, 1, 1, 0.1}},
  };
  for (const auto& scene : scenes) {
    SCOPED_TRACE(scene.width);
    auto drawn = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, scene.width, scene.height);
    app::_DotGridPainter painter;
    painter.paint(Cairo::Context::create(drawn), scene);
    drawn->flush();
    const auto expected = arcPerDot(scene);
    expected->flush();
    int differing = 0, land = 0;
    for (int y = 0; y < scene.height; ++y) {
      const unsigned char* a = drawn->get_data() + y * drawn->get_stride();
      const unsigned char* b = expected->get_data() + y * expected->get_stride();
      for (int x = 0; x < scene.width * 4; ++x) {
        if (std::abs(a[x] - b[x]) > 1) ++differing;
        if (b[x] != 0) ++land;
      }
    }
    EXPECT_GT(land, 0) << "the view shows land";
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
