#include "embedding/project.h"

#include <filesystem>
#include <system_error>

namespace embedding {

std::string Project::executableDirectory() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return ".";
  return exe.parent_path().string();
}

Project::Project() {
  const std::filesystem::path dir = executableDirectory();
  assetsPath_ = (dir / "data").string();
  libraryPath_ = (dir / "lib" / "libappcore.so").string();
}

Project::Project(std::string assetsPath, std::string libraryPath)
    : assetsPath_(std::move(assetsPath)), libraryPath_(std::move(libraryPath)) {}

}  // namespace embedding
