#pragma once
// The window's phone-like shape: a fixed 400 × 647, centred on the display
// that holds the pointer, titled with the service's name, and closed only by
// the program (the close button becomes a close event, which hides it).
#include <string>

#include "app/runtime/task.h"
#include "embedding/plugins.h"

namespace app {

inline constexpr embedding::Size kWindowSize{400, 647};

// Through the host's window control; does nothing (and says so in the log)
// when the host registered none. Run again on every start-up attempt, so a
// window the user moved jumps back to the centre.
Task<void> setupDesktopWindow(std::string title);

}  // namespace app
