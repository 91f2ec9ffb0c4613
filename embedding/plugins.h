#pragma once
// The five native plug-ins through which the app reaches the desktop. The host
// implements them with real GTK/GIO; tests substitute fakes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "embedding/plugin_registry.h"

namespace embedding {

// Registry keys, one per plug-in.
inline constexpr const char* kSystemProxyKey = "system_proxy_manager";
inline constexpr const char* kScreenRetrieverKey = "screen_retriever";
inline constexpr const char* kTrayKey = "system_tray";
inline constexpr const char* kUrlLauncherKey = "url_launcher";
inline constexpr const char* kWindowManagerKey = "window_manager";

struct Size {
  double width = 0;
  double height = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

struct Display {
  std::string id;
  std::string name;
  Rect bounds;        // logical pixels
  Rect visibleArea;   // the work area: bounds minus panels and docks
  double scaleFactor = 1;
};

struct WindowOptions {
  std::optional<Size> size;
  bool center = false;
  std::optional<std::string> title;
  bool normalTitleBar = true;
};

class WindowControl : public Plugin {
 public:
  enum class Event { Close, Focus, Blur, Show, Hide, Minimize, Restore };
  using Listener = std::function<void(Event)>;

  virtual void ensureInitialized() = 0;
  // Applies the options once the window can be shown: normal title bar, leaves
  // full screen, un-maximises, restores, sizes, centres and titles the window.
  virtual void waitUntilReadyToShow(const WindowOptions& options,
                                    std::function<void()> ready) = 0;
  virtual void setSize(Size size) = 0;
  virtual Size size() const = 0;
  virtual void setPosition(double x, double y) = 0;
  // Centres the window in the work area of the display under the pointer (the
  // primary display when the pointer is on none).
  virtual void center() = 0;
  virtual void setMinimumSize(Size size) = 0;
  virtual void setMaximumSize(Size size) = 0;
  virtual void setMaximizable(bool on) = 0;
  virtual void setResizable(bool on) = 0;
  virtual void setTitle(const std::string& title) = 0;
  // When on, the close button emits Event::Close instead of closing.
  virtual void setPreventClose(bool on) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual bool isVisible() const = 0;
  virtual void setSkipTaskbar(bool skip) = 0;
  // Brings the window back to the user: into the task bar, shown,
  // de-minimised and focused (what a hidden or minimised window needs when
  // the program is started again or the tray asks for it).
  virtual void present() {
    setSkipTaskbar(false);
    show();
    focus();
  }
  // What the close button does while close interception is on: out of
  // sight and out of the task bar, the program runs on.
  virtual void dismiss() {
    hide();
    setSkipTaskbar(true);
  }
  // Returns an id for removeListener.
  virtual int addListener(Listener listener) = 0;
  virtual void removeListener(int id) = 0;
};

class ScreenInfo : public Plugin {
 public:
  virtual std::vector<Display> displays() const = 0;
  virtual Display primaryDisplay() const = 0;
  // Pointer position in logical pixels of the screen.
  virtual std::pair<double, double> cursorPosition() const = 0;
};

// Writing the desktop's settings may run helper programs and talk D-Bus, so
// both calls return at once and report later: `done` runs exactly once, on
// the main loop (it may run before the call returns), with false when no
// supported desktop setting could be written.
//
// Before the desktop is first pointed at the app, the user's own settings are
// kept in the support directory under kSavedProxyFileName; clearProxy gives
// them back. The proxy guard restores them from there when the app dies.
inline constexpr const char* kSavedProxyFileName = "system_proxy_saved.ini";

class SystemProxy : public Plugin {
 public:
  using Done = std::function<void(bool ok)>;

  // Routes HTTP, HTTPS and SOCKS through host:port (desktop proxy mode manual).
  virtual void setProxy(const std::string& host, int port, Done done) = 0;
  // Gives the desktop the user's own settings back (mode none when the app
  // never pointed it anywhere).
  virtual void clearProxy(Done done) = 0;
};

class UrlLauncher : public Plugin {
 public:
  // Opens the address with the desktop's default handler.
  virtual bool openUrl(const std::string& url) = 0;
};

// The desktop's tray: one icon with a tooltip and a menu, shown by the
// desktop's tray host. Without a tray host nothing shows and nothing fails;
// the icon appears as soon as one starts.
class Tray : public Plugin {
 public:
  struct MenuItem {
    std::string id;  // what `activated` receives; "" makes a separator
    std::string label;
    bool enabled = true;
    std::optional<bool> checked;  // a check item when set
  };
  // Runs on the main loop with the id of the item the user chose, or
  // kActivate when the user clicked the icon itself.
  using Activated = std::function<void(const std::string& id)>;
  static constexpr const char* kActivate = "activate";

  // Shows the icon (a name of the icon theme) or updates what it shows.
  virtual void show(const std::string& iconName, const std::string& title,
                    const std::string& tooltip) = 0;
  virtual void setMenu(std::vector<MenuItem> items, Activated activated) = 0;
  // Takes the icon away.
  virtual void remove() = 0;
};

}  // namespace embedding
