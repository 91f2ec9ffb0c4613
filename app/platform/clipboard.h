#pragma once
// The desktop clipboard (the CLIPBOARD selection that Ctrl+V pastes).
#include <string_view>

namespace app {

class Clipboard {
 public:
  // Offers `text` to other programs, and hands it to the desktop's clipboard
  // manager when the application shuts down so it can still be pasted after
  // the program has exited. Needs GTK to be initialised.
  static void setText(std::string_view text);
};

}  // namespace app
