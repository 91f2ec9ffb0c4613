#include "tests/components/world_map/tile_service.h"

#include <cairomm/cairomm.h>
#include <glib/gstdio.h>
#include <glibmm.h>

#include <stdexcept>

#include "tests/support/loop.h"

namespace map_test {

std::string solidPng(const app::Color& color) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 256, 256);
  auto cr = Cairo::Context::create(surface);
  cr->set_source_rgba(color.r, color.g, color.b, color.a);
  cr->paint();
  std::string png;
  surface->write_to_png_stream([&png](const unsigned char* data, unsigned int length) {
    png.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  });
  return png;
}

FakeTileService::FakeTileService(app::Color color) : png_(solidPng(color)) {
  server_.fallback([png = png_](const testing_support::ServedRequest&) {
    return testing_support::ServedReply{.contentType = "image/png", .body = png};
  });
  gchar* folder = g_dir_make_tmp("map-tiles-XXXXXX", nullptr);
  if (!folder) throw std::runtime_error("no temporary folder for the tile cache");
  folder_ = folder;
  g_free(folder);
}

FakeTileService::~FakeTileService() {
  // Tile requests the maps cancelled when they closed end on a later turn of
  // the loop, and their timers belong to the test's clock: let them end
  // while that clock still exists.
  testing_support::pumpFor(std::chrono::milliseconds(100));
  Glib::Dir dir(folder_);
  for (const std::string& name : dir) g_remove(Glib::build_filename(folder_, name).c_str());
  g_rmdir(folder_.c_str());
}

}  // namespace map_test
