/*
 * Serves tiles to a drawing routine that cannot wait: tile() answers from memory at once or starts
 * a background load and returns nothing. load() tries the disk, then the service, puts the image
 * in memory and emits loaded_ so the map can draw again. loading_ and failed_ keep repeated draws
 * from starting the same load twice or retrying a failed tile too soon.
 */
#include "app/components/world_map/tile_cache.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cstring>

#include "app/config/implementation_settings.h"
#include "app/platform/file_io.h"
#include "app/platform/paths.h"
#include "app/services/log/app_logger.h"

namespace app {
namespace {

constexpr std::chrono::seconds kTileTimeout{10};

HttpClientOptions clientOptions() {
  HttpClientOptions options;
  options.connectTimeout = kTileTimeout;
  options.receiveTimeout = kTileTimeout;
  options.responseType = ResponseType::text;
  return options;
}

// The PNG in `bytes`, or nothing when it is not one.
Cairo::RefPtr<Cairo::ImageSurface> decodePng(const std::string& bytes) {
  struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
  } reader{bytes};
  auto read = [](void* closure, unsigned char* data, unsigned int length) {
    auto& r = *static_cast<Reader*>(closure);
    // A file cut short ends in a read error instead of a copy past the end of the string.
    if (r.bytes.size() - r.at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r.bytes.data() + r.at, length);
    r.at += length;
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(read, &reader);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    // Cairo returns a surface object even on failure, and it has to be released too.
    cairo_surface_destroy(image);
    return {};
  }
  // `true` says the wrapper takes over the reference already held, so none is added.
  return Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(image, true));
}

}  // namespace

std::string TileKey::path() const {
  return std::string(dark ? "/dark_nolabels/" : "/light_nolabels/") + std::to_string(zoom) + "/" +
         std::to_string(x) + "/" + std::to_string(y) + (doubleDensity ? "@2x" : "") + ".png";
}

TileCache::Source TileCache::Source::fromSettings() {
  return {implementationSettings().tileUrlBase,
          Glib::build_filename(Glib::get_user_cache_dir(), std::string(kApplicationId), "tiles")};
}

TileCache::TileCache(Source source) : source_(std::move(source)), client_(clientOptions()) {}

TileCache::~TileCache() {
  // Ended first, so a load that resumes later finds its guard false and leaves the members alone.
  lifetime_.end();
  client_.close();
}

std::string TileCache::filePath(const TileKey& key) const {
  std::string name = key.path().substr(1);
  // Flattens the path into one folder: "/light_nolabels/4/12/6.png" becomes
  // "light_nolabels-4-12-6.png".
  std::replace(name.begin(), name.end(), '/', '-');
  return Glib::build_filename(source_.folder, name);
}

Cairo::RefPtr<Cairo::ImageSurface> TileCache::tile(const TileKey& key) {
  const std::string path = key.path();
  const auto held = std::find_if(memory_.begin(), memory_.end(),
                                 [&](const auto& entry) { return entry.first == path; });
  if (held != memory_.end()) {
    // Moves the entry to the front without copying it, and `held` stays valid for the return.
    memory_.splice(memory_.begin(), memory_, held);
    return held->second;
  }
  if (loading_.contains(path)) return {};
  if (const auto failed = failed_.find(path);
      failed != failed_.end() && Clock::current().now() - failed->second < kRetryAfter) {
    return {};
  }
  // Marked before the load starts, because load() itself takes the mark off when it is done.
  loading_.insert(path);
  detach(load(key));
  return {};
}

void TileCache::remember(const std::string& path, Cairo::RefPtr<Cairo::ImageSurface> image) {
  memory_.emplace_front(path, std::move(image));
  // The last entry is the one least recently drawn.
  if (memory_.size() > kMemoryTiles) memory_.pop_back();
}

Task<void> TileCache::load(TileKey key) {
  // What is needed across a co_await is copied into locals here, since the cache may be destroyed
  // while the load is suspended.
  auto alive = lifetime_.guard();
  const std::string path = key.path();
  const std::string file = filePath(key);
  const std::string folder = source_.folder;
  const HttpClient client = client_;
  const std::string url = source_.baseUrl + path;

  Cairo::RefPtr<Cairo::ImageSurface> image;
  std::string fetched;  // the service's bytes, when the tile came from there
  if (fileExists(file)) {
    try {
      auto reading = readWholeFile(file);
      const std::string stored = co_await reading;
      image = decodePng(stored);
    } catch (const std::exception& error) {
      appLogger.debug("[WorldMap] cached tile " + path + " unreadable: " + error.what());
    }
    if (!alive) co_return;
  }
  // Also reached when the stored file could not be read or decoded; the fetched tile then replaces
  // it on disk.
  if (!image) {
    try {
      auto fetching = client.get(url);
      HttpResponse response = co_await fetching;
      fetched = std::move(response.text);
      image = decodePng(fetched);
      if (!image) appLogger.debug("[WorldMap] tile " + path + " is not a PNG image");
    } catch (const std::exception& error) {
      appLogger.debug("[WorldMap] tile " + path + " failed: " + error.what());
    }
    if (!alive) co_return;
  }

  loading_.erase(path);
  if (!image) {
    // A failure emits no signal; the tile is tried again when a draw asks for it after
    // kRetryAfter.
    failed_[path] = Clock::current().now();
    co_return;
  }
  failed_.erase(path);
  // Must come before the signal, so that a redraw finds the tile in memory.
  remember(path, image);
  loaded_.emit();
  // Empty when the tile came from disk and needs no writing. From here on only locals are used, so
  // the guard is not checked again.
  if (fetched.empty()) co_return;

  // Kept on disk for the next start; a failed write only costs a fetch later.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) co_return;
  try {
    auto writing = writeWholeFile(file, std::move(fetched));
    co_await writing;
  } catch (const std::exception& error) {
    appLogger.debug("[WorldMap] tile " + path + " not kept on disk: " + error.what());
  }
}

}  // namespace app
