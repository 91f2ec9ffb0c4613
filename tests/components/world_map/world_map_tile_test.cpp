/*
 * Renders a WorldMapTile fed by a fake tile service and judges it by pixel colours and by the
 * paths the service was asked for. place() shows the map at a fixed size, wired to the service's
 * address and cache folder; the loop must then run before requests go out and tiles come in. All
 * tiles share one colour that differs from the background, so a single pixel tells whether a tile
 * was drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/components/world_map/world_map_tile.h"
#include "app/services/theme_prefs.h"
#include "tests/components/kit/kit_harness.h"
#include "tests/components/world_map/tile_service.h"
#include "tests/support/loop.h"

namespace {

using namespace std::chrono_literals;
using app::Color;
using app::WorldMapValues;
using testing_support::pumpUntil;

const Color kTileColour = Color::fromArgb(0xFF3366CC);
// Zoom 6 divides the world into 64 columns: (139.69 + 180) / 360 × 64 = 56.8, so column 56. The
// Mercator row comes to 25.2, so row 25.
const WorldMapValues kTokyo{.latitude = 35.68, .longitude = 139.69};

class WorldMapTileTest : public kit_test::KitTest {
 protected:
  app::WorldMapTile& place(WorldMapValues values) {
    map_ = Gtk::make_managed<app::WorldMapTile>(std::move(values), service_.source());
    show(*map_, 400, 647);
    return *map_;
  }

  bool requested(const std::string& path) {
    const auto paths = service_.server().receivedPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  }

  // Belongs to the derived fixture, so it is destroyed before the base's clock_, which must still
  // exist then.
  map_test::FakeTileService service_{kTileColour};
  app::WorldMapTile* map_ = nullptr;
};

struct StyleCase {
  const char* name;
  bool dark;
  const char* markerTile;  // holds Tokyo at zoom 6
};

class TileStyle : public WorldMapTileTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(TileStyle, FetchesTheThemesLabelFreeTilesAndDrawsThem) {
  // The switch must come before place(): a map first shown in the light theme could ask for light
  // tiles and fail the check of every path below.
  if (GetParam().dark) {
    app::ThemePrefs::themeNotifier().set(app::ThemeMode::Dark);
    clock_.advance(1s);
  }
  place(kTokyo);
  ASSERT_TRUE(pumpUntil([&] {
    // Tiles arrive while the loop runs, so each try draws a new frame before it looks at the
    // corner.
    frames(1);
    return sameColor(pixel(render(*map_), 5, 5), kTileColour);
  })) << "no tile drawn in the corner";
  EXPECT_TRUE(requested(GetParam().markerTile));
  const std::string style = GetParam().dark ? "/dark_nolabels/6/" : "/light_nolabels/6/";
  for (const std::string& path : service_.server().receivedPaths()) {
    // rfind from position 0 can match only at the start, which makes this a prefix test for both
    // style and zoom.
    EXPECT_EQ(path.rfind(style, 0), 0u) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, TileStyle,
                         ::testing::Values(StyleCase{"Light", false, "/light_nolabels/6/56/25.png"},
                                           StyleCase{"Dark", true, "/dark_nolabels/6/56/25.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldMapTileTest, ShowsTheGreyBackgroundWhileTilesAreOnTheirWay) {
  const std::string png = map_test::solidPng(kTileColour);
  // Replaces the prompt answer before the map exists; the delay leaves time to see the request
  // while its tile is still missing.
  service_.server().fallback([png](const testing_support::ServedRequest&) {
    return testing_support::ServedReply{.contentType = "image/png", .body = png, .delay = 5s};
  });
  // Without coordinates the map opens at zoom 4, 16 columns wide: (104 + 180) / 360 × 16 = 12.6
  // gives column 12, and the row comes to 6.9, so 6.
  place({});
  EXPECT_TRUE(pumpUntil([&] { return requested("/light_nolabels/4/12/6.png"); }))
      << "the tile around the centre, 23.75° N 104° E";
  EXPECT_TRUE(sameColor(pixel(render(*map_), 5, 5), Color::fromArgb(0xFFE0E0E0)));
}

struct MarkerCase {
  const char* name;
  bool connected;
  bool green;
};

class TileMarker : public WorldMapTileTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(TileMarker, SitsAboveTheCentreInTheStatesColour) {
  WorldMapValues values = kTokyo;
  values.connected = GetParam().connected;
  place(values);
  const auto centre = map_->markerCentre();
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->first, 200, 1e-6);
  // Half a tile above the middle, stretched by Mercator at 35° N.
  EXPECT_GT(323.5 - centre->second, 128);
  // 323.5 is half the height of 647. Half a tile is 128 pixels, and 128 / cos 35.68° is about 158,
  // which lies between the two bounds.
  EXPECT_LT(323.5 - centre->second, 180);
  const Color expected =
      GetParam().green ? app::kStatusGood : app::Theme::instance().scheme().primary;
  EXPECT_TRUE(sameColor(pixel(render(*map_), 200, std::lround(centre->second)), expected));
}

INSTANTIATE_TEST_SUITE_P(States, TileMarker,
                         ::testing::Values(MarkerCase{"Unprotected", false, false},
                                           MarkerCase{"Protected", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
