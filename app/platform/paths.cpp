#include "app/platform/paths.h"

#include <dlfcn.h>
#include <glib.h>

#include <cerrno>
#include <filesystem>

namespace app {

std::string supportDirectory() {
  const std::string id(kApplicationId);
  gchar* path = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  std::string directory(path);
  g_free(path);
  if (g_mkdir_with_parents(directory.c_str(), 0700) != 0) {
    g_warning("[Paths] cannot create %s: %s", directory.c_str(), g_strerror(errno));
  }
  return directory;
}

std::string besideAppLibrary(std::string_view fileName) {
  Dl_info info{};
  std::filesystem::path folder;
  if (dladdr(reinterpret_cast<void*>(&besideAppLibrary), &info) != 0 && info.dli_fname) {
    folder = std::filesystem::path(info.dli_fname).parent_path();
  }
  return (folder / fileName).string();
}

}  // namespace app
