#pragma once
// Case folding for comparing names the way users read them.
#include <string>
#include <string_view>

namespace app {

// `text` in lower case, Unicode-aware ("Ärger" → "ärger").
std::string lowerCased(std::string_view text);

}  // namespace app
