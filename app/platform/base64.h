#pragma once
// Base64 (RFC 4648) over byte strings held in std::string.
#include <string>
#include <string_view>

#include "app/platform/format_error.h"

namespace app {

// Standard alphabet, "=" fill.
std::string base64Encode(std::string_view bytes);

// Accepts the standard and the URL-safe alphabet (even mixed, as texts pasted
// from URLs often are) and requires the text to be complete: a length that is
// a multiple of four, with one or two "=" only as the last characters.
// White space, line breaks and any other character are rejected.
// Throws FormatError naming the fault; never returns partial data.
std::string base64Decode(std::string_view text);

}  // namespace app
