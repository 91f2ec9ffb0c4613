#pragma once
// The tile map's raster tiles: from memory when recently drawn, else from
// the disk cache under the user's cache folder, else from the tile service,
// after which they are kept on disk. Label-free base maps in a light and a
// dark style; "@2x" tiles on high-density screens.
#include <gtkmm.h>

#include <list>
#include <map>
#include <set>
#include <string>

#include "app/runtime/clock.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/services/http/http_client.h"

namespace app {

struct TileKey {
  bool dark = false;
  int zoom = 0, x = 0, y = 0;
  bool doubleDensity = false;

  // "/dark_nolabels/{z}/{x}/{y}{r}.png", {r} being "@2x" or nothing.
  std::string path() const;
};

class TileCache {
 public:
  struct Source {
    std::string baseUrl;  // of the tile service
    std::string folder;   // of the disk cache

    // The build's tile service; the cache in the user's cache folder.
    static Source fromSettings();
  };

  // Decoded tiles kept in memory: enough for every tile a large map shows
  // across the zoom levels of one move.
  static constexpr std::size_t kMemoryTiles = 48;
  // A tile that could not be had is not asked for again sooner.
  static constexpr auto kRetryAfter = std::chrono::seconds(30);

  explicit TileCache(Source source = Source::fromSettings());
  ~TileCache();
  TileCache(const TileCache&) = delete;
  TileCache& operator=(const TileCache&) = delete;

  // The tile when it is in memory. Otherwise nothing, and the tile is loaded
  // in the background; signal_loaded() tells when it has arrived.
  Cairo::RefPtr<Cairo::ImageSurface> tile(const TileKey& key);
  sigc::signal<void()>& signal_loaded() { return loaded_; }

  // Where a tile is kept on disk.
  std::string filePath(const TileKey& key) const;

 private:
  Task<void> load(TileKey key);
  void remember(const std::string& path, Cairo::RefPtr<Cairo::ImageSurface> image);

  Source source_;
  HttpClient client_;
  // Most recently used first.
  std::list<std::pair<std::string, Cairo::RefPtr<Cairo::ImageSurface>>> memory_;
  std::set<std::string> loading_;
  std::map<std::string, Clock::TimePoint> failed_;
  sigc::signal<void()> loaded_;
  Lifetime lifetime_;
};

}  // namespace app
