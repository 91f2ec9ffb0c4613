// settings_codegen SETTINGS_FILE OUTPUT_SOURCE
//
// Checks a service's settings file and writes the C++ source that compiles
// its build settings into the program. Any fault in the file fails the build
// with a message naming the key.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/settings_codegen/build_settings_file.h"
#include "tools/settings_codegen/source_writer.h"

namespace {

nlohmann::json readJson(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw settings_codegen::SettingsError("cannot be read");
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    // Only the position: the parser's own message quotes the text it read,
    // which may be part of a secret.
    throw settings_codegen::SettingsError("is not valid JSON (at byte " + std::to_string(e.byte) +
                                          ")");
  }
}

// Through a temporary file, so a failed run never leaves a half-written
// source that a later build would take as current.
void writeFile(const std::filesystem::path& path, const std::string& content) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: settings_codegen SETTINGS_FILE OUTPUT_SOURCE\n";
    return 2;
  }
  const std::filesystem::path settingsFile = argv[1];
  try {
    const auto settings = settings_codegen::readBuildSettings(readJson(settingsFile));
    writeFile(argv[2], settings_codegen::writeSource(settings));
  } catch (const settings_codegen::SettingsError& e) {
    std::cerr << "Build settings file " << settingsFile << ": " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "settings_codegen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
