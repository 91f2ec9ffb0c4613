#include <gtest/gtest.h>

#include <cmath>

#include "app/components/world_map/dot_projection.h"
#include "app/components/world_map/web_mercator.h"
#include "app/components/world_map/world_map_tile.h"

namespace {

using app::DotProjection;
using app::MapView;

TEST(DotProjection, APixelSpansTheDegreesOfAWebMercatorPixel) {
  EXPECT_DOUBLE_EQ(app::_degPerPx(0), 360.0 / 256);
  EXPECT_DOUBLE_EQ(app::_degPerPx(2), 360.0 / 1024);
  EXPECT_NEAR(app::_degPerPx(4.5), 360 / (22.627417 * 256), 1e-9);
}

struct RiseCase {
  double zoom, verticalOffset, rise;  // pixels above the centre
};

class MarkerRise : public ::testing::TestWithParam<RiseCase> {};

// 2^4.5 = 22.63 rounds to 23 tiles across, so half a tile of 360/23 degrees
// is 125.93 pixels (not 128); at 2.5, 5.66 rounds to 6.
TEST_P(MarkerRise, LiftsThePointByTheOffsetsShareOfARoundedTile) {
  const RiseCase& c = GetParam();
  const DotProjection projection({35.68, 139.69, c.zoom}, c.verticalOffset, 400, 647);
  EXPECT_NEAR(projection.markerRise(), c.rise, 0.01);
  EXPECT_DOUBLE_EQ(projection.markerX(), 200);
  EXPECT_NEAR(projection.markerY(), 323.5 - c.rise, 0.01);
  // The marker's row is where the point's own latitude is shown.
  EXPECT_NEAR(projection.latitudeAt(projection.markerY()), 35.68, 1e-9);
  EXPECT_NEAR(projection.longitudeAt(projection.markerX()), 139.69, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, MarkerRise,
                         ::testing::Values(RiseCase{4.5, 0.5, 125.93}, RiseCase{4.5, 0.1, 25.19},
                                           RiseCase{2.5, 0.5, 120.68}, RiseCase{4.5, 0, 0}));

TEST(DotProjection, NorthIsUpAndEastIsRight) {
  const DotProjection projection({0, 0, 2.5}, 0.5, 400, 647);
  EXPECT_GT(projection.latitudeAt(0), projection.latitudeAt(647));
  EXPECT_LT(projection.longitudeAt(0), projection.longitudeAt(400));
}

TEST(WebMercator, PlacesTheWorldInASquareOf256PixelsPerTile) {
  const auto origin = app::toWorldPixel(0, 0, 0);
  EXPECT_DOUBLE_EQ(origin.x, 128);
  EXPECT_NEAR(origin.y, 128, 1e-9);
  const auto corner = app::toWorldPixel(85.05112878, -180, 1);
  EXPECT_DOUBLE_EQ(corner.x, 0);
  EXPECT_NEAR(corner.y, 0, 1e-6);
  // Tokyo lies in tile 56 / 25 at zoom 6.
  const auto tokyo = app::toWorldPixel(35.68, 139.69, 6);
  EXPECT_EQ(static_cast<int>(tokyo.x / 256), 56);
  EXPECT_EQ(static_cast<int>(tokyo.y / 256), 25);
  // Held at the projection's edge rather than running off to infinity.
  EXPECT_NEAR(app::toWorldPixel(90, 0, 0).y, 0, 1e-6);
}

void expectView(const MapView& actual, const MapView& expected) {
  EXPECT_NEAR(actual.latitude, expected.latitude, 1e-9);
  EXPECT_NEAR(actual.longitude, expected.longitude, 1e-9);
  EXPECT_NEAR(actual.zoom, expected.zoom, 1e-9);
}

TEST(TileMapCentre, LowersTheLatitudeByTheOffsetsShareOfARoundedTile) {
  const app::WorldMapValues located{.latitude = 35.68, .longitude = 139.69, .verticalOffset = 0.5};
  // 360 / 2^6 degrees per tile at zoom 6; at 4.6 the zoom rounds to 5.
  expectView(app::WorldMapTile::_mapCenter(located, 6), {35.68 - 2.8125, 139.69, 6});
  expectView(app::WorldMapTile::_mapCenter(located, 4.6), {35.68 - 5.625, 139.69, 4.6});
  expectView(app::WorldMapTile::targetFor(located), {35.68 - 2.8125, 139.69, 6});
  // Without a location: the default point at zoom 4.
  expectView(app::WorldMapTile::targetFor({.verticalOffset = 0.1}), {35 - 2.25, 104, 4});
}

}  // namespace
