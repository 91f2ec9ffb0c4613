#pragma once
// Writes JSON text straight into a string, laid out exactly as
// nlohmann::json's dump with an indent of two spaces (UTF-8 kept as is,
// text that is not UTF-8 written with replacement characters). The
// configuration of a large subscription is written this way: building a
// JSON tree of ten thousand outbounds first and printing it afterwards costs
// several times as much, and the document is the same text either way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

class JsonTextWriter {
 public:
  explicit JsonTextWriter(std::string& out) : out_(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The next member's name; its value follows.
  void key(std::string_view name);

  void text(std::string_view value);
  void integer(std::int64_t value);
  void boolean(bool value);
  // A whole value built as a tree (the small, fixed parts of a document).
  void value(const nlohmann::ordered_json& value);
  // A list of texts.
  void texts(const std::vector<std::string>& values);

  // key(name) and the value, in one call.
  template <typename T>
  void member(std::string_view name, const T& value) {
    key(name);
    write(value);
  }

 private:
  struct Level {
    bool array;
    bool empty;
  };

  void write(std::string_view value) { text(value); }
  void write(const char* value) { text(value); }
  void write(const std::string& value) { text(value); }
  void write(bool value) { boolean(value); }
  void write(int value) { integer(value); }
  void write(std::int64_t value) { integer(value); }
  void write(const nlohmann::ordered_json& value) { this->value(value); }
  void write(const std::vector<std::string>& values) { texts(values); }

  // The separator and indent before an element of the open list; nothing
  // after a member's name.
  void beforeValue();
  void newLine(std::size_t depth);
  void begin(char bracket, bool array);
  void end(char bracket);

  std::string& out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

}  // namespace app
