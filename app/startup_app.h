#pragma once
// The root of the application: the first screen while the start-up runs, the
// choice between sign-in, dashboard and the error screen, and the two ways the
// window is taken away (a close hides it; an exit request cleans up first).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/components/theme/color.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/observable.h"
#include "app/runtime/task.h"
#include "app/screens/app_title.h"
#include "embedding/app_view.h"
#include "embedding/plugins.h"

namespace app {

class AppServices;
class ExitRequestListener;
class Screen;

enum class _AppScreenState { loading, error, unauth, auth };

// Ends the main loop of the running application, which then exits with
// status 0. Without an application (tests) there is nothing to end.
void quitApplication();

// What a start-up attempt and an exit do to the outside world, one call
// each; the real calls on `services` by default, so tests can put in their
// own.
struct BootstrapSteps {
  std::function<Task<void>(std::string title)> setupWindow;
  std::function<Task<void>()> stopCore;
  std::function<Task<void>()> clearSystemProxy;
  std::function<Task<void>()> ensureCore;
  std::function<Task<std::optional<std::string>>()> discoverApi;
  std::function<Task<bool>()> checkLogin;
  std::function<void()> quitApplication;

  explicit BootstrapSteps(AppServices& services);
};

// The seed of both colour schemes (config "theme", "#RRGGBB").
Color _seedColor();
// `setting` as "#RRGGBB" (the first "#" optional); the default green when it
// is absent or not six hexadecimal digits.
Color seedColorFrom(const std::optional<std::string>& setting);

class _StartupAppState {
 public:
  // Shows the loading screen in `view` (its Shell attached) and runs the
  // bootstrap once the view has drawn its first frame.
  _StartupAppState(embedding::AppView& view, AppServices& services, BootstrapSteps steps);
  ~_StartupAppState();
  _StartupAppState(const _StartupAppState&) = delete;
  _StartupAppState& operator=(const _StartupAppState&) = delete;

  _AppScreenState screen() const { return screen_; }
  bool running() const { return running_; }
  // A translation key.
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  // A translation key, "" before the first step.
  Observable<std::string>& status() { return *status_; }

  Task<void> _bootstrap();
  // The error screen's retry: nothing while a bootstrap runs.
  void _retryBootstrap();
  // The window's close button: hide, and leave the task bar; the process
  // and the core keep running.
  void onWindowClose();
  // Before the process honours an exit request: hide, clear the system proxy,
  // stop the core, write pending preferences, then quit.
  Task<void> _cleanupAndExit();
  // Shows the screen of the current state (only when that changed: later
  // screens navigate on their own).
  void _buildApp();

 private:
  std::unique_ptr<Screen> homeScreen();
  void listenToWindow();
  void scheduleFirstBootstrap();

  embedding::AppView& view_;
  AppServices& services_;
  BootstrapSteps steps_;
  _AppScreenState screen_ = _AppScreenState::loading;
  bool running_ = false;
  std::optional<std::string> errorMessage_;
  std::shared_ptr<Observable<std::string>> status_;
  std::unique_ptr<ExitRequestListener> _lifecycleListener;
  std::shared_ptr<embedding::WindowControl> listenedWindow_;
  int windowListener_ = 0;
  // A window set-up is still to end (the first one from the start): it
  // shows the window, so a close request meanwhile is repeated after it.
  bool settingUpWindow_ = true;
  bool closedDuringSetUp_ = false;
  std::optional<_AppScreenState> shown_;
  sigc::connection firstFrame_;
  sigc::connection firstRun_;
  Lifetime lifetime_;  // ends when the state is disposed: "mounted"
};

class StartupApp {
 public:
  // `services` outlive the app; without `steps` the real ones run.
  StartupApp(embedding::AppView& view, AppServices& services, std::optional<BootstrapSteps> steps = {});
  ~StartupApp();

  // A StartupApp owned by the view (gone with it), over the services of the
  // process.
  static StartupApp& attach(embedding::AppView& view, AppServices& services);

  _StartupAppState& state() { return *state_; }

 private:
  std::unique_ptr<_StartupAppState> state_;
};

}  // namespace app
