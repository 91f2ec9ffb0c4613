/*
 * Builds the per-user data path from the application id and creates it if needed; a failure is
 * only logged and the path still returned.
 */
#include "app/platform/paths.h"

#include <glib.h>

#include <cerrno>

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

}  // namespace app
