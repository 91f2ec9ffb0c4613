#pragma once
// Bytes from outside (a child's output, panel texts, subscriptions) may carry
// broken UTF-8, while GTK widgets, Pango and our UTF-8 patterns need valid
// text.
#include <string>
#include <string_view>

namespace app {

// `bytes` as valid UTF-8: each invalid sequence (and each NUL byte) becomes
// U+FFFD. Valid text comes back unchanged, without a second copy's work.
std::string validUtf8(std::string_view bytes);

}  // namespace app
