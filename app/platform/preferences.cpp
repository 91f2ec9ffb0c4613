#include "app/platform/preferences.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdint>

#include "app/platform/background_file_writer.h"
#include "app/platform/paths.h"

namespace app {

using Json = nlohmann::ordered_json;

Preferences& Preferences::instance() {
  static Preferences shared(supportDirectory() + "/preferences.json");
  return shared;
}

// path_ is declared before writer_, so it is ready when the writer is created from it.
Preferences::Preferences(std::string path)
    : path_(std::move(path)), writer_(BackgroundFileWriter::create(path_)) {
  load();
}

// A write still running finishes on its own: the writer outlives the store.
Preferences::~Preferences() = default;

void Preferences::load() {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path_.c_str(), &contents, &length, &error)) {
    // A missing file is normal on a first run and is not logged. Either way the store stays the
    // empty object.
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      g_warning("[Preferences] cannot read %s: %s", path_.c_str(), error->message);
    }
    g_error_free(error);
    return;
  }
  // Parsing without exceptions gives a discarded value on bad syntax, so the one is_object() test
  // covers both broken text and valid JSON of another kind, such as "[]".
  Json parsed = Json::parse(contents, contents + length, nullptr, false);
  g_free(contents);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
    return;
  }
  const std::string aside = path_ + ".corrupt";
  g_warning("[Preferences] %s is not a JSON object; starting empty, kept as %s", path_.c_str(),
            aside.c_str());
  // Moved before any save can run, since the next one would replace the unreadable file.
  if (g_rename(path_.c_str(), aside.c_str()) != 0) {
    g_warning("[Preferences] cannot move %s aside: %s", path_.c_str(), g_strerror(errno));
  }
}

// The pointer leads into values_ and holds only until the next change: the ordered object keeps
// its entries in a vector, which may move them.
const Json* Preferences::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &*it;
}

std::optional<std::string> Preferences::getString(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<bool> Preferences::getBool(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::int64_t> Preferences::getInt(std::string_view key) const {
  const Json* value = find(key);
  // Unsigned values above the int64 range do not fit the answer type.
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  // 9223372036854775807 is still returned, while 9223372036854775808 gives none instead of
  // wrapping to a negative number.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX) return std::nullopt;
  return value->get<std::int64_t>();
}

std::optional<std::vector<std::string>> Preferences::getStringList(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const auto& element : *value) {
    // One element of another type rejects the whole list, whereas an empty array is a valid empty
    // list.
    if (!element.is_string()) return std::nullopt;
    list.push_back(element.get<std::string>());
  }
  return list;
}

bool Preferences::contains(std::string_view key) const {
  return find(key) != nullptr;
}

void Preferences::setString(std::string_view key, std::string_view value) {
  set(key, Json(std::string(value)));
}
void Preferences::setBool(std::string_view key, bool value) {
  set(key, Json(value));
}
void Preferences::setInt(std::string_view key, std::int64_t value) {
  set(key, Json(value));
}

void Preferences::setStringList(std::string_view key, const std::vector<std::string>& value) {
  set(key, Json(value));
}

void Preferences::set(std::string_view key, Json value) {
  const Json* old = find(key);
  // Setting an equal value costs no disk write. Numbers compare by value, so setInt with 5 matches
  // a 5 parsed from the file.
  if (old != nullptr && *old == value) return;
  values_[std::string(key)] = std::move(value);
  save();
}

void Preferences::remove(std::string_view key) {
  if (values_.erase(std::string(key)) == 0) return;
  save();
}

void Preferences::save() {
  // Text that is not UTF-8 is stored with replacement characters rather than
  // making the whole file unwritable.
  writer_->write(values_.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

// Starts no save of its own: set() and remove() have already handed their changes to the writer.
Task<void> Preferences::flush() {
  return writer_->flush();
}

Task<void> Preferences::commit() {
  // The writer may outlive this store while the write runs.
  const std::shared_ptr<BackgroundFileWriter> writer = writer_;
  const std::string path = path_;
  Task<void> flushing = writer->flush();
  co_await flushing;
  if (writer->lastWriteFailed()) throw PreferencesWriteError("cannot write " + path);
}

}  // namespace app
