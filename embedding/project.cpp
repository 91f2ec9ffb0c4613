/*
 * Works out where the bundle's assets and application library are: from the executable's own
 * folder by default, or from paths passed in unchanged.
 */
#include "embedding/project.h"

#include <filesystem>
#include <system_error>

namespace embedding {

namespace {

// The folder of the running executable ("." when /proc is unavailable).
std::filesystem::path executableDir() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // The error_code overload reports failure here instead of throwing; "." then makes both paths
  // relative to the working directory.
  if (error || exe.empty()) return ".";
  return exe.parent_path();
}

}  // namespace

Project::Project() {
  const auto dir = executableDir();
  assetsPath_ = (dir / "data").string();
  libraryPath_ = (dir / "lib" / "libappcore.so").string();
}

Project::Project(std::string assetsPath, std::string libraryPath)
    : assetsPath_(std::move(assetsPath)), libraryPath_(std::move(libraryPath)) {}

}  // namespace embedding
