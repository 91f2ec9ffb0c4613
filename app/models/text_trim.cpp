/*
 * Cuts white space off both ends of a UTF-8 text without copying, so the result points into the
 * caller's text and must not outlive it. One pass goes forward and one backward, both by whole
 * characters, and each stops at the first character that is no space or does not decode.
 */
#include "app/models/text_trim.h"

#include <glib.h>

namespace app {
namespace {

bool isTrimmedSpace(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// The character starting at `at`, and its length; none for invalid UTF-8.
bool decodeAt(std::string_view text, std::size_t at, gunichar& c, std::size_t& length) {
  const gunichar decoded = g_utf8_get_char_validated(text.data() + at, text.size() - at);
  // GLib returns -1 for invalid bytes and -2 for a character cut short by the end of the text.
  if (decoded == static_cast<gunichar>(-1) || decoded == static_cast<gunichar>(-2)) return false;
  c = decoded;
  length = static_cast<std::size_t>(g_utf8_skip[static_cast<guchar>(text[at])]);
  return true;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  gunichar c = 0;
  std::size_t length = 0;
  while (begin < text.size() && decodeAt(text, begin, c, length) && isTrimmedSpace(c)) {
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<guchar>(text[start]) & 0xC0) == 0x80) --start;
    // The decoded character must end exactly at end: for "a", a space and a stray 0x80, the step
    // back lands on the space, whose length of 1 leaves the stray byte uncovered, so nothing is
    // cut.
    if (!decodeAt(text, start, c, length) || start + length != end || !isTrimmedSpace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace app
