#pragma once
// The application's read-only assets (translations, flags, the core program),
// addressed by their path in the source tree, e.g. "assets/flags/cn.svg".
//
// They are read from the bundle's data folder, the "data" folder beside the
// executable. A program run from the build tree (tests, tools) has no such
// folder and reads the source tree's files instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class Assets {
 public:
  // The folder chosen as described above, resolved once.
  static Assets& bundle();
  // The assets of a program in `executableDirectory`: its "data" folder when
  // that holds "assets/", else the source tree's.
  static Assets besideExecutable(const std::string& executableDirectory);

  // `dataDirectory` is the folder that holds "assets/".
  explicit Assets(std::string dataDirectory);

  const std::string& dataDirectory() const { return dataDirectory_; }
  // Lets a test or tool point the process at other assets.
  void setDataDirectory(std::string dataDirectory) { dataDirectory_ = std::move(dataDirectory); }

  // The file's full path, whether or not it exists.
  std::string path(std::string_view relative) const;
  bool exists(std::string_view relative) const;

  // Whole-file reads for small assets; they log and return nothing when the
  // file cannot be read. Copy large ones (the core program) with GIO instead.
  std::optional<std::string> readText(std::string_view relative) const;
  std::optional<std::vector<std::uint8_t>> readBytes(std::string_view relative) const;

 private:
  std::string dataDirectory_;
};

}  // namespace app
