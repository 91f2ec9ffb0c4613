/*
 * Gives the window its fixed shape through the host's window control, holding back the size
 * limits, the show and the focus until the control reports it ready.
 */
#include "app/services/window_setup.h"

#include <memory>

#include "app/runtime/deferred.h"
#include "app/services/log/app_logger.h"
#include "app/services/native_plugins.h"

namespace app {

Task<void> setupDesktopWindow(std::string title) {
  std::shared_ptr<embedding::WindowControl> window = NativePlugins::windowControl();
  if (!window) {
    appLogger.warning("[Window] no window control registered: the window keeps the host's shape");
    co_return;
  }
  window->ensureInitialized();

  embedding::WindowOptions options;
  options.size = kWindowSize;
  options.center = true;
  options.title = title;
  options.normalTitleBar = true;
  Deferred<> ready;
  window->waitUntilReadyToShow(options, [ready]() mutable { ready.resolve(); });
  co_await ready;

  // The same size and centring as in the options, applied again because a later start-up attempt
  // may find a window that was moved.
  window->setSize(kWindowSize);
  window->center();
  // Equal minimum and maximum sizes leave no room to resize.
  window->setMinimumSize(kWindowSize);
  window->setMaximumSize(kWindowSize);
  window->setMaximizable(false);
  window->setResizable(false);
  window->setPreventClose(true);
  window->show();
  window->focus();
}

}  // namespace app
