#pragma once
// The toolkit project: where the bundle's assets are and what the entry point
// receives as arguments.
#include <string>
#include <vector>

namespace embedding {

class Project {
 public:
  // Default locations: the "data" folder and "lib/libappcore.so" beside the
  // running executable.
  Project();
  Project(std::string assetsPath, std::string libraryPath);

  // The folder of the running executable ("." when /proc is unavailable).
  // Host and app both find their bundle from it.
  static std::string executableDirectory();

  const std::string& assetsPath() const { return assetsPath_; }
  const std::string& libraryPath() const { return libraryPath_; }

  void setEntrypointArguments(std::vector<std::string> args) { args_ = std::move(args); }
  const std::vector<std::string>& entrypointArguments() const { return args_; }

 private:
  std::string assetsPath_;
  std::string libraryPath_;
  std::vector<std::string> args_;
};

}  // namespace embedding
