/*
 * Drives a TileCache against a loopback tile service and checks whether a tile comes from memory,
 * from disk or from the network. Each test gets its own server and cache folder, so the number of
 * requests received shows how often the cache really went to the service. A lookup that cannot be
 * answered at once returns an empty image, and the tile arrives on later turns of the loop. The
 * tests therefore pump the loop before they judge images, files or request counts.
 */
#include <gtest/gtest.h>

#include "app/components/world_map/tile_cache.h"
#include "app/platform/file_io.h"
#include "tests/components/world_map/tile_service.h"
#include "tests/support/loop.h"
#include "tests/support/manual_clock.h"

namespace {

using namespace std::chrono_literals;
using app::TileCache;
using app::TileKey;
using testing_support::pumpFor;
using testing_support::pumpUntil;

const TileKey kTokyoTile{.dark = false, .zoom = 6, .x = 56, .y = 25};

// Asks until the tile is there (or the deadline passes).
Cairo::RefPtr<Cairo::ImageSurface> fetch(TileCache& cache, const TileKey& key) {
  Cairo::RefPtr<Cairo::ImageSurface> image;
  // The condition repeats the lookup and keeps its result, so the image returned is the one that
  // ended the wait; after a timeout it is still null.
  pumpUntil([&] { return static_cast<bool>(image = cache.tile(key)); }, 5s);
  return image;
}

class TileCacheTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the clock outlives service_, whose destructor still
  // runs the loop.
  testing_support::ManualClock clock_;
  map_test::FakeTileService service_;
};

TEST(TileKey, NamesTheStyleZoomPositionAndDensity) {
  EXPECT_EQ((TileKey{false, 6, 56, 25, false}).path(), "/light_nolabels/6/56/25.png");
  EXPECT_EQ((TileKey{true, 4, 13, 6, true}).path(), "/dark_nolabels/4/13/6@2x.png");
}

TEST_F(TileCacheTest, AFetchedTileIsServedFromDiskAfterwards) {
  {
    TileCache first(service_.source());
    const auto image = fetch(first, kTokyoTile);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->get_width(), 256);
    EXPECT_EQ(service_.server().receivedPaths(),
              std::vector<std::string>{"/light_nolabels/6/56/25.png"});
    // Kept in memory: no second request.
    EXPECT_EQ(first.tile(kTokyoTile), image);
    const std::string file = first.filePath(kTokyoTile);
    const auto written = static_cast<std::int64_t>(service_.png().size());
    // Waits for the full length, not mere existence, so that the second cache cannot start on a
    // missing or half-written file.
    ASSERT_TRUE(pumpUntil([&] { return app::fileLength(file) == written; }));
  }
  TileCache second(service_.source());
  EXPECT_FALSE(second.tile(kTokyoTile)) << "a fresh cache reads the disk in the background";
  const auto image = fetch(second, kTokyoTile);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->get_width(), 256);
  // Both caches use the same server, so a total of one is the first cache's request alone.
  EXPECT_EQ(service_.server().received().size(), 1u) << "the second fetch went to the service";
}

TEST_F(TileCacheTest, ATileIsAskedForOnceWhileItLoads) {
  TileCache cache(service_.source());
  int arrivals = 0;
  cache.signal_loaded().connect([&] { ++arrivals; });
  // The loop does not turn between these calls, so all five meet the same pending load; fetch()
  // then runs it to its end.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(cache.tile(kTokyoTile));
  ASSERT_TRUE(fetch(cache, kTokyoTile));
  EXPECT_EQ(service_.server().received().size(), 1u);
  EXPECT_EQ(arrivals, 1);
}

struct BadAnswer {
  const char* name;
  testing_support::ServedReply reply;
};

class UnusableTile : public TileCacheTest, public ::testing::WithParamInterface<BadAnswer> {};

// Drawing asks for every tile on every frame: a tile the service cannot give
// must not be fetched again on each of them, nor kept.
TEST_P(UnusableTile, IsNeitherKeptNorAskedForAgainForThirtySeconds) {
  service_.server().route(kTokyoTile.path(), GetParam().reply);
  TileCache cache(service_.source());
  EXPECT_FALSE(cache.tile(kTokyoTile));
  ASSERT_TRUE(pumpUntil([&] { return service_.server().received().size() == 1; }));
  // The server counts a request before the cache has handled the answer. This pause lets the
  // failure arrive, so the calls below test the waiting period and not a load in progress.
  pumpFor(100ms);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(cache.tile(kTokyoTile));
  // A repeated request would need turns of the loop to reach the server, so it gets that time
  // before the count is read.
  pumpFor(100ms);
  EXPECT_EQ(service_.server().received().size(), 1u);
  EXPECT_FALSE(app::fileExists(cache.filePath(kTokyoTile)));

  clock_.advance(31s);
  EXPECT_FALSE(cache.tile(kTokyoTile));
  EXPECT_TRUE(pumpUntil([&] { return service_.server().received().size() == 2; }));
}

// The second reply leaves the status at its default, so only its body makes it unusable.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnusableTile,
    ::testing::Values(BadAnswer{"NotFound", {.status = 404, .contentType = "text/plain"}},
                      BadAnswer{"NotAnImage",
                                {.contentType = "text/html", .body = "<html>blocked</html>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileCacheTest, ACorruptFileOnDiskIsFetchedAgainAndReplaced) {
  TileCache cache(service_.source());
  const std::string file = cache.filePath(kTokyoTile);
  // Planted before the first lookup, so the cache finds a file of the right name that does not
  // decode.
  Glib::file_set_contents(file, "not a png");
  ASSERT_TRUE(fetch(cache, kTokyoTile));
  EXPECT_EQ(service_.server().received().size(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return Glib::file_get_contents(file) != "not a png"; }));
}

}  // namespace
