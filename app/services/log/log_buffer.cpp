/*
 * Keeps recent events in a bounded queue and exports them for support. add() drops the oldest
 * entry once the queue is full; exportText() writes the rest out as text, which exportCompressed()
 * passes through gzip() and then Base64 so that the binary result can be pasted.
 */
#include "app/services/log/log_buffer.h"

#include <zlib.h>

#include <stdexcept>

#include "app/platform/base64.h"

namespace app {
namespace {

// Level 6, a 32 KiB window and memLevel 8 are what the support tools expect;
// the +16 on the window bits asks zlib for the gzip wrapper (RFC 1952).
constexpr int kLevel = 6;
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;

std::string gzip(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("gzip: deflateInit2 failed");
  }
  std::string out(deflateBound(&stream, data.size()), '\0');
  // zlib's input pointer is not const by default, but deflate does not write through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // deflateBound leaves room for the whole member, so one Z_FINISH completes it.
  const int result = deflate(&stream, Z_FINISH);
  // Cuts the buffer from the upper bound to the bytes written. The result is checked after
  // deflateEnd, so the throw does not leak zlib's state.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw std::runtime_error("gzip: deflate did not finish");
  }
  return out;
}

bool isBlank(const std::string& text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string::npos;
}

}  // namespace

LogBuffer& LogBuffer::instance() {
  static LogBuffer buffer;
  return buffer;
}

void LogBuffer::add(LogLevel level, std::string message) {
  // Makes room before appending: the 501st event drops the first and the size stays at 500.
  if (entries_.size() >= kCapacity) {
    entries_.pop_front();
  }
  entries_.push_back({std::chrono::system_clock::now(), level, std::move(message)});
}

std::vector<LogEntry> LogBuffer::entries() const {
  return {entries_.begin(), entries_.end()};
}

void LogBuffer::clear() {
  entries_.clear();
}

std::string LogBuffer::exportText() const {
  std::string text;
  for (const LogEntry& entry : entries_) {
    text += entry.timeStr();
    text += " [";
    text += levelLetter(entry.level);
    text += "] ";
    // A message of several lines keeps its breaks, so only its first line carries time and level.
    text += entry.message;
    text += '\n';
  }
  return text;
}

std::optional<std::string> LogBuffer::exportCompressed() const {
  const std::string text = exportText();
  // Each entry contributes a time and a level letter, so the text is blank only when there are no
  // entries.
  if (isBlank(text)) {
    return std::nullopt;
  }
  return base64Encode(gzip(text));
}

}  // namespace app
