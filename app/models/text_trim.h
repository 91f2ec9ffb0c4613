#pragma once
// Trimming texts from the panel and from published lists: white space at
// both ends goes, the Unicode spaces included (full-width and no-break
// spaces are common in node names and pasted addresses).
#include <string_view>

namespace app {

// `text` without leading and trailing white space: ASCII tab to carriage
// return and space, U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000 and U+FEFF. Invalid UTF-8 is kept as it is.
std::string_view trimmed(std::string_view text);

}  // namespace app
