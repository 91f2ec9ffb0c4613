#pragma once
// The key-value preferences store: one JSON object in a file, kept in memory.
//
// Reads come from memory. Every change is written in the background to a
// temporary file that is renamed over the old one, so a crash or a kill
// leaves either the old or the new file, never a mix. The write includes an
// fsync, which takes from a few to hundreds of milliseconds depending on the
// disk, so it runs on GIO's worker threads, not on the main loop; changes
// made while a write runs are gathered into one next write.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runtime/task.h"

namespace app {

class BackgroundFileWriter;

class PreferencesWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Preferences {
 public:
  // "preferences.json" in the support directory, loaded on first use.
  static Preferences& instance();

  // Loads `path`; a missing file is an empty store. A file that cannot be
  // read as a JSON object is moved aside to `path` + ".corrupt" and the store
  // starts empty, so one bad byte never costs the next write.
  explicit Preferences(std::string path);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;
  ~Preferences();

  // None when the key is absent or holds a value of another type.
  std::optional<std::string> getString(std::string_view key) const;
  std::optional<bool> getBool(std::string_view key) const;
  std::optional<std::int64_t> getInt(std::string_view key) const;
  // None also when an element is not a text.
  std::optional<std::vector<std::string>> getStringList(std::string_view key) const;
  bool contains(std::string_view key) const;

  void setString(std::string_view key, std::string_view value);
  void setBool(std::string_view key, bool value);
  void setInt(std::string_view key, std::int64_t value);
  void setStringList(std::string_view key, const std::vector<std::string>& value);
  void remove(std::string_view key);

  // Ends when everything set so far is on disk (or its write has failed and
  // been logged). Await it before the process exits.
  Task<void> flush();
  // Like flush, for a change the user waits to see kept: raises
  // PreferencesWriteError when it did not reach the disk.
  Task<void> commit();

  const std::string& path() const { return path_; }

 private:
  void load();
  void set(std::string_view key, nlohmann::ordered_json value);
  void save();
  const nlohmann::ordered_json* find(std::string_view key) const;

  std::string path_;
  nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
  // Shared with the write in flight, which may outlive this object.
  std::shared_ptr<BackgroundFileWriter> writer_;
};

}  // namespace app
