#pragma once
// A stand-in tile service on a loopback port that answers every tile path
// with one plain-coloured PNG, and a private disk cache folder removed at
// the end. Declare it after the test's clock: it outlives the maps and
// lets their cancelled requests end before the clock goes.
#include <string>

#include "app/components/theme/color.h"
#include "app/components/world_map/tile_cache.h"
#include "tests/support/loopback_server.h"

namespace map_test {

// A 256 × 256 PNG of one colour.
std::string solidPng(const app::Color& color);

class FakeTileService {
 public:
  explicit FakeTileService(app::Color color = app::Color::fromArgb(0xFF3366CC));
  ~FakeTileService();

  // Where the map under test takes its tiles and keeps them.
  app::TileCache::Source source() const { return {server_.url(), folder_}; }
  testing_support::LoopbackServer& server() { return server_; }
  const std::string& folder() const { return folder_; }
  // The image every tile path answers with.
  const std::string& png() const { return png_; }

 private:
  testing_support::LoopbackServer server_;
  std::string png_;
  std::string folder_;
};

}  // namespace map_test
