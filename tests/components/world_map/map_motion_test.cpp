// The move and pulse rules both maps share, checked on each map.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/components/theme/curves.h"
#include "app/components/world_map/dot_map_widget.h"
#include "app/components/world_map/world_map_tile.h"
#include "tests/components/kit/kit_harness.h"
#include "tests/components/world_map/tile_service.h"

namespace {

using namespace std::chrono_literals;
using app::MapMotion;
using app::MapView;
using app::WorldMapValues;

// Neither place sets connected, so each stands for an unprotected location until connected() turns
// it on.
const WorldMapValues kTokyo{
    .latitude = 35.68, .longitude = 139.69, .city = "东京", .country = "日本"};
const WorldMapValues kParis{
    .latitude = 48.86, .longitude = 2.35, .city = "巴黎", .country = "法国"};

// Works on its own copy, so the shared constants stay unchanged.
WorldMapValues connected(WorldMapValues values, bool on = true) {
  values.connected = on;
  return values;
}

// One map under test, whichever kind.
struct MapHandle {
  // Borrowed: the functions below hold the same pointer and may be called only while the widget
  // lives.
  Gtk::Widget* widget = nullptr;
  std::function<void(WorldMapValues)> update;
  std::function<const MapMotion&()> motion;
  std::function<std::optional<std::pair<double, double>>()> marker;
  // Needs no widget state: it gives the view the map should settle on for the given values, which
  // the tests compare with the view shown.
  std::function<MapView(const WorldMapValues&)> targetFor;
};

struct MapKind {
  const char* name;
  // A plain function pointer, so the lambdas assigned to it must not capture anything.
  MapHandle (*make)(WorldMapValues values, const app::TileCache::Source& tiles);
};

template <class Map>
MapHandle handleOf(Map* map) {
  // The explicit return type on the motion lambda matters: without it the lambda would return a
  // copy, and the reference handed out by std::function would dangle.
  return {map, [map](WorldMapValues v) { map->update(std::move(v)); },
          [map]() -> const MapMotion& { return map->motion(); },
          [map] { return map->markerCentre(); }, &Map::targetFor};
}

// Takes the tile source only to match the common signature and ignores it.
const MapKind kDotMap{"DotMap", [](WorldMapValues values, const app::TileCache::Source&) {
                        return handleOf(Gtk::make_managed<app::_DotMapWidget>(std::move(values)));
                      }};
const MapKind kTileMap{
    "TileMap", [](WorldMapValues values, const app::TileCache::Source& tiles) {
      return handleOf(Gtk::make_managed<app::WorldMapTile>(std::move(values), tiles));
    }};

class MapMotionTest : public kit_test::KitTest, public ::testing::WithParamInterface<MapKind> {
 protected:
  // Values go in at construction, so a location given here is the map's first and is not reached
  // by an update.
  MapHandle& place(WorldMapValues values) {
    map_ = GetParam().make(std::move(values), tiles_.source());
    show(*map_.widget);
    return map_;
  }

  const MapMotion& motion() { return map_.motion(); }

  static void expectView(const MapView& actual, const MapView& expected) {
    EXPECT_NEAR(actual.latitude, expected.latitude, 1e-6);
    EXPECT_NEAR(actual.longitude, expected.longitude, 1e-6);
    EXPECT_NEAR(actual.zoom, expected.zoom, 1e-6);
  }

  map_test::FakeTileService tiles_;
  MapHandle map_;
};

TEST_P(MapMotionTest, ShowsNoMarkerBeforeTheLocationIsKnown) {
  place({});
  EXPECT_FALSE(map_.marker());
  EXPECT_FALSE(motion().pulsing());
  expectView(motion().view(), map_.targetFor({}));
  // The literal pins the default longitude; the comparison above would still pass if targetFor()
  // and the widget shared the same wrong value.
  EXPECT_NEAR(motion().view().longitude, 104, 1e-9);
}

TEST_P(MapMotionTest, TheFirstLocationJumpsAndALaterOneGlidesFor1200Ms) {
  place({});
  map_.update(kTokyo);
  EXPECT_FALSE(motion().moving()) << "the first location must not animate";
  expectView(motion().view(), map_.targetFor(kTokyo));
  ASSERT_TRUE(map_.marker());

  // Both views are copied before the update, since the start of the glide can no longer be read
  // once time advances.
  const MapView from = motion().view(), to = map_.targetFor(kParis);
  map_.update(kParis);
  EXPECT_TRUE(motion().moving());
  // The update only starts the move; the view changes as the clock advances.
  expectView(motion().view(), from);
  advance(600ms);
  // Half the time along the ease-in-out-cubic curve: a little past half way.
  expectView(motion().view(),
             MapView::lerp(from, to, app::applyCurve(app::Curve::EaseInOutCubic, 0.5)));
  // Paris lies north of Tokyo, so half way through the latitude must be strictly between the two,
  // whatever the curve check says.
  EXPECT_GT(motion().view().latitude, from.latitude);
  EXPECT_LT(motion().view().latitude, to.latitude);
  advance(600ms);
  EXPECT_FALSE(motion().moving());
  expectView(motion().view(), to);
}

TEST_P(MapMotionTest, AMoveInterruptedByAnotherStartsFromTheViewShown) {
  place(kTokyo);
  map_.update(kParis);
  advance(300ms);
  // A quarter of the way in time. The copy holds the view that the second move must start from,
  // without a jump to either end.
  const MapView shown = motion().view();
  map_.update(kTokyo);
  expectView(motion().view(), shown);
  // The new move gets its full 1200 ms, not the 900 ms the interrupted one had left.
  advance(1200ms);
  expectView(motion().view(), map_.targetFor(kTokyo));
}

TEST_P(MapMotionTest, LosingTheLocationAndFindingItAgainJumps) {
  place(kTokyo);
  // Empty values remove the location, so the later update to Paris counts as a first location
  // again and jumps.
  map_.update({});
  EXPECT_TRUE(motion().moving()) << "a shown location glides back to the world view";
  advance(1200ms);
  EXPECT_FALSE(map_.marker());
  map_.update(kParis);
  EXPECT_FALSE(motion().moving());
  expectView(motion().view(), map_.targetFor(kParis));
}

TEST_P(MapMotionTest, AProtectedLocationPulsesThreeTimesThenRests) {
  place(connected(kTokyo));
  EXPECT_TRUE(motion().pulsing());
  advance(1000ms);
  // Progress runs from 0 to 1 over a 2000 ms pulse, so 1000 ms is one half.
  EXPECT_NEAR(motion().pulse(), 0.5, 0.01);
  for (int pulse = 1; pulse <= 3; ++pulse) {
    // The first step is shorter because 1000 ms have already passed. The extra millisecond carries
    // each step just beyond the end of a pulse: 2001, 4002 and 6003 ms in all.
    advance(pulse == 1 ? 1001ms : 2001ms);
    EXPECT_EQ(motion().pulsing(), pulse < 3) << "after pulse " << pulse;
  }
  EXPECT_EQ(motion().pulse(), 0);
  advance(5000ms);
  EXPECT_FALSE(motion().pulsing()) << "a fourth pulse";
  EXPECT_EQ(motion().pulse(), 0);
}

TEST_P(MapMotionTest, ANewLocationOrProtectionAfterRestPlaysThreeMore) {
  place(connected(kTokyo));
  // Three steps of just over 2000 ms play out the whole series, so what follows starts from rest.
  for (int i = 0; i < 3; ++i) advance(2001ms);
  ASSERT_FALSE(motion().pulsing());
  map_.update(connected(kParis));
  EXPECT_TRUE(motion().pulsing());
  for (int i = 0; i < 3; ++i) advance(2001ms);
  ASSERT_FALSE(motion().pulsing());

  // The place stays the same while protection goes off and on again, so the switch to protected
  // must be enough to restart the pulses.
  map_.update(kParis);
  map_.update(connected(kParis));
  EXPECT_TRUE(motion().pulsing());
}

TEST_P(MapMotionTest, SwitchingProtectionOffStopsAPulseAtOnce) {
  place(connected(kTokyo));
  advance(700ms);
  // At 700 of 2000 ms the pulse is well under way, which ensures that the zero expected below
  // comes from the update and not from a pulse that never began.
  ASSERT_GT(motion().pulse(), 0.2);
  map_.update(kTokyo);
  EXPECT_FALSE(motion().pulsing());
  EXPECT_EQ(motion().pulse(), 0);
  advance(2000ms);
  EXPECT_EQ(motion().pulse(), 0);
}

TEST_P(MapMotionTest, NeitherAnUnprotectedNorAnUnknownLocationPulses) {
  place(kTokyo);
  EXPECT_FALSE(motion().pulsing());
  // Protected but without coordinates: there is no marker for a pulse to surround.
  map_.update(connected({}));
  EXPECT_FALSE(motion().pulsing());
}

// Runs every test above once for each map. The names become part of the test names, so they must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Maps, MapMotionTest, ::testing::Values(kDotMap, kTileMap),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
