#pragma once
// The tray icon and its menu: show or hide the window, the system proxy
// switch (the home tile's action, greyed out while the core is not running)
// and quit, which goes through the same clean-up as the desktop's request to
// end the app. The icon tells whether the desktop's traffic goes through the
// core. A view of the connection engine like the home tab: it reads the
// engine's state and calls its actions.
//
// Without a tray plug-in or a tray host every call does nothing visible.
#include <sigc++/sigc++.h>

#include <memory>
#include <string>

#include "app/runtime/task.h"
#include "embedding/plugins.h"

namespace app {

class ConnectionController;

// Icon theme names: the program's symbolic icon, and its variant while the
// desktop's traffic is routed through the core.
inline constexpr const char* kTrayIdleIcon = "app.pemtra.app.qiv-symbolic";
inline constexpr const char* kTrayRoutedIcon = "app.pemtra.app.qiv-routed-symbolic";

// Menu item ids.
inline constexpr const char* kTrayWindowItem = "window";
inline constexpr const char* kTrayProxyItem = "system_proxy";
inline constexpr const char* kTrayQuitItem = "quit";

class TrayService {
 public:
  explicit TrayService(ConnectionController& connection);
  ~TrayService();
  TrayService(const TrayService&) = delete;
  TrayService& operator=(const TrayService&) = delete;

  // Shows the icon and follows the engine and the window from now on; again
  // (each start-up attempt) it only refreshes. Completes at once.
  Task<void> init();
  // Re-reads every text in the current language (after a language change).
  Task<void> refresh();
  // Takes the icon away before the process exits.
  Task<void> shutdown();

  // What a click on a menu item (or on the icon: kActivate) does.
  void activate(const std::string& item);

 private:
  void update();
  void toggleWindow();

  ConnectionController& connection_;
  std::shared_ptr<embedding::Tray> tray_;
  std::shared_ptr<embedding::WindowControl> window_;
  int windowListener_ = 0;
  sigc::connection engineChanged_;
};

}  // namespace app
