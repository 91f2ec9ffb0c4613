#include "app/platform/assets.h"

#include <glib.h>

#include <initializer_list>

#include "embedding/project.h"

namespace app {
namespace {

std::string joinPath(std::string_view first, std::string_view second) {
  // g_build_filename needs NUL-terminated strings, which a string_view does not promise.
  const std::string a(first);
  const std::string b(second);
  gchar* joined = g_build_filename(a.c_str(), b.c_str(), nullptr);
  std::string result(joined);
  g_free(joined);
  return result;
}

// The checkout this file was compiled from: app/platform/assets.cpp is three
// levels below its root. Only consulted when there is no bundle folder.
std::string sourceTreeRoot() {
  std::string root(__FILE__);
  for (int level = 0; level < 3; ++level) {
    const auto slash = root.find_last_of('/');
    // A relative "app/platform/assets.cpp" shrinks to "app/platform", then "app", then has no
    // slash left and gives ".", while "/src/app/platform/assets.cpp" gives "/src".
    if (slash == std::string::npos) return ".";
    root.erase(slash);
  }
  return root;
}

}  // namespace

Assets& Assets::bundle() {
  static Assets shared = besideExecutable(embedding::Project::executableDirectory());
  return shared;
}

Assets Assets::besideExecutable(const std::string& executableDirectory) {
  const std::string bundleData = joinPath(executableDirectory, "data");
  for (const std::string& candidate : {bundleData, sourceTreeRoot()}) {
    // Tests for "assets" inside the candidate, so a "data" folder without it does not win.
    if (g_file_test(joinPath(candidate, "assets").c_str(), G_FILE_TEST_IS_DIR)) {
      return Assets(candidate);
    }
  }
  // With neither place usable the bundle path is kept, so later read warnings name the expected
  // location.
  return Assets(bundleData);
}

Assets::Assets(std::string dataDirectory) : dataDirectory_(std::move(dataDirectory)) {}

std::string Assets::path(std::string_view relative) const {
  return joinPath(dataDirectory_, relative);
}

bool Assets::exists(std::string_view relative) const {
  return g_file_test(path(relative).c_str(), G_FILE_TEST_IS_REGULAR);
}

std::optional<std::string> Assets::readText(std::string_view relative) const {
  const std::string file = path(relative);
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(file.c_str(), &contents, &length, &error)) {
    g_warning("[Assets] cannot read %s: %s", file.c_str(), error->message);
    g_error_free(error);
    return std::nullopt;
  }
  // The explicit length keeps NUL bytes inside the file, which readBytes depends on for binary
  // assets.
  std::string text(contents, length);
  g_free(contents);
  return text;
}

std::optional<std::vector<std::uint8_t>> Assets::readBytes(std::string_view relative) const {
  auto text = readText(relative);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace app
