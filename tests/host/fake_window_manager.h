#pragma once
// A window manager's EWMH announcement on an X display, without a window
// manager: a check window with a name (what gdk_x11_screen_get_window_manager_name
// reads) and, optionally, a work area (_NET_WORKAREA). It manages nothing.
#include <gdk/gdk.h>

#include <memory>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace testing_support {

class FakeWindowManager {
 public:
  // Announces on `display` (":N"); nullptr when it cannot be opened.
  static std::unique_ptr<FakeWindowManager> announce(const std::string& display,
                                                     const std::string& name,
                                                     std::optional<GdkRectangle> workArea = {});
  // What a window manager sends when the user clicks a window's close
  // button: WM_DELETE_WINDOW to the window `id` ("0x600003") on `display`.
  static bool requestClose(const std::string& display, const std::string& id);

  ~FakeWindowManager();  // the check window goes with the connection
  FakeWindowManager(const FakeWindowManager&) = delete;
  FakeWindowManager& operator=(const FakeWindowManager&) = delete;

 private:
  explicit FakeWindowManager(Display* connection) : connection_(connection) {}
  Display* connection_;
};

}  // namespace testing_support
