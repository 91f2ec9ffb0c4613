#include "app/services/singbox/json_text_writer.h"

#include <glib.h>

#include <charconv>

namespace app {
namespace {

// The escapes nlohmann::json writes; every other byte below 0x20 as \u00xx.
bool appendEscaped(std::string& out, std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0x0f];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
  return true;
}

}  // namespace

void JsonTextWriter::newLine(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

void JsonTextWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_ += ',';
  level.empty = false;
  newLine(levels_.size());
}

void JsonTextWriter::begin(char bracket, bool array) {
  beforeValue();
  out_ += bracket;
  levels_.push_back({array, true});
}

void JsonTextWriter::end(char bracket) {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) newLine(levels_.size());
  out_ += bracket;
}

void JsonTextWriter::beginObject() {
  begin('{', false);
}

void JsonTextWriter::endObject() {
  end('}');
}

void JsonTextWriter::beginArray() {
  begin('[', true);
}

void JsonTextWriter::endArray() {
  end(']');
}

void JsonTextWriter::key(std::string_view name) {
  beforeValue();
  // Neither the name nor the value after it starts an element of its own.
  afterKey_ = true;
  text(name);
  out_ += ": ";
  afterKey_ = true;
}

void JsonTextWriter::text(std::string_view value) {
  beforeValue();
  if (!appendEscaped(out_, value)) {
    out_ += nlohmann::json(std::string(value))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

void JsonTextWriter::integer(std::int64_t value) {
  beforeValue();
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, end);
}

void JsonTextWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
}

void JsonTextWriter::value(const nlohmann::ordered_json& value) {
  beforeValue();
  const std::string text =
      value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The tree is printed from depth zero: its inner lines move to ours.
  const std::string indent(levels_.size() * 2, ' ');
  std::size_t start = 0;
  for (std::size_t line = text.find('\n'); line != std::string::npos;
       line = text.find('\n', start)) {
    out_.append(text, start, line + 1 - start);
    out_ += indent;
    start = line + 1;
  }
  out_.append(text, start, std::string::npos);
}

void JsonTextWriter::texts(const std::vector<std::string>& values) {
  beginArray();
  for (const std::string& value : values) text(value);
  endArray();
}

}  // namespace app
