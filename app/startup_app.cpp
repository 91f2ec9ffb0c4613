#include "app/startup_app.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/config/config.h"
#include "app/exit_request_listener.h"
#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/runtime/memory_release.h"
#include "app/screens/auth/login_screen.h"
#include "app/screens/dash/dashboard_screen.h"
#include "app/screens/error_screen.h"
#include "app/screens/loading_screen.h"
#include "app/services/api_discovery.h"
#include "app/services/app_services.h"
#include "app/services/log/app_logger.h"
#include "app/services/native_plugins.h"
#include "app/services/request.h"
#include "app/services/singbox/singbox_binary.h"
#include "app/services/singbox/singbox_service.h"
#include "app/services/tray_service.h"
#include "app/services/window_setup.h"

namespace app {

namespace {

// The opaque form of the "#22B83D" that seedColorFrom assumes for an absent setting; change both
// together.
constexpr std::uint32_t kDefaultSeed = 0xFF22B83D;

// Drops only what is derived from `std::exception` and raised while the step is awaited; the call
// that creates the task runs in the caller, outside this try.
Task<void> ignoringErrors(Task<void> step) {
  try {
    co_await step;
  } catch (const std::exception&) {
    // The caller goes on whatever happened.
  }
}

Task<void> cleanupAndExit(BootstrapSteps steps, Preferences& preferences, TrayService& tray) {
  if (auto window = NativePlugins::windowControl()) {
    try {
      window->hide();
    } catch (const std::exception&) {
    }
  }
  Task<void> untray = tray.shutdown();
  co_await untray;
  Task<void> proxy = ignoringErrors(steps.clearSystemProxy());
  co_await proxy;
  try {
    Task<void> core = steps.stopCore();
    co_await core;
  } catch (const std::exception& e) {
    // Still exit: a process that ignores the request gets killed instead.
    appLogger.warning(std::string("[Startup] stopping the core before exit failed: ") + e.what());
  }
  Task<void> flushing = preferences.flush();
  co_await flushing;
  steps.quitApplication();
}

// Whether the core was installed now or already in place does not matter here.
Task<void> installCore() {
  Task<bool> installing = SingboxBinary::ensureBinaryFromAssetsIfMissing();
  co_await installing;
}

}  // namespace

void quitApplication() {
  if (GApplication* application = g_application_get_default()) g_application_quit(application);
}

BootstrapSteps::BootstrapSteps(AppServices& services)
    : setupWindow(&setupDesktopWindow),
      stopCore([&core = services.core()] { return core.stop(); }),
      clearSystemProxy([&core = services.core()] { return core.clearSystemProxy(); }),
      ensureCore(&installCore),
      discoverApi([&panel = services.panel()] { return initApi(panel); }),
      checkLogin([&panel = services.panel()] { return panel.checkLogin(); }),
      quitApplication(&app::quitApplication) {}

Color _seedColor() {
  return seedColorFrom(config("theme"));
}

Color seedColorFrom(const std::optional<std::string>& setting) {
  std::string hex = setting.value_or("#22B83D");
  // Removes one "#" only: "#22B83D" becomes "22B83D", while "##22B83D" keeps seven characters and
  // falls back to the default.
  if (auto hash = hex.find('#'); hash != std::string::npos) hex.erase(hash, 1);
  // Six digits make an opaque colour; anything else would give a transparent
  // or garbled one, so it falls back to the default.
  if (hex.size() != 6 ||
      !std::all_of(hex.begin(), hex.end(), [](char c) { return g_ascii_isxdigit(c); })) {
    return Color::fromArgb(kDefaultSeed);
  }
  // The "FF" in front is the alpha byte: "22B83D" is read as 0xFF22B83D. Eight checked hexadecimal
  // digits always fit 32 bits, so `stoul` cannot throw here.
  return Color::fromArgb(static_cast<std::uint32_t>(std::stoul("FF" + hex, nullptr, 16)));
}

_StartupAppState::_StartupAppState(embedding::AppView& view, AppServices& services, BootstrapSteps steps)
    : view_(view),
      services_(services),
      steps_(std::move(steps)),
      status_(std::make_shared<Observable<std::string>>("")) {
  _lifecycleListener = std::make_unique<ExitRequestListener>([this] { return _cleanupAndExit(); });
  // From the first moment: a close request during start-up hides the window
  // like any later one, instead of closing it or going unheard.
  listenToWindow();
  _buildApp();
  scheduleFirstBootstrap();
}

// Ending the lifetime comes first, so a suspended bootstrap sees its guard fail and returns
// without using freed members. The idle, first-frame and window callbacks capture `this` and
// therefore have to be cut as well.
_StartupAppState::~_StartupAppState() {
  lifetime_.end();
  firstFrame_.disconnect();
  firstRun_.disconnect();
  if (listenedWindow_) listenedWindow_->removeListener(windowListener_);
}

void _StartupAppState::scheduleFirstBootstrap() {
  // From the main loop, not from inside the frame that was just painted.
  auto run = [this] {
    firstRun_ = Glib::signal_idle().connect([this] {
      detach(_bootstrap());
      return false;
    });
  };
  // The first-frame signal is emitted once, so connecting after it has fired would leave the
  // bootstrap waiting forever.
  if (view_.firstFrameDone()) {
    run();
  } else {
    firstFrame_ = view_.signal_first_frame().connect(run);
  }
}

Task<void> _StartupAppState::_bootstrap() {
  if (running_) co_return;
  running_ = true;
  const Lifetime::Guard alive = lifetime_.guard();
  std::optional<std::string> failure;
  try {
    status_->set("app.initializing");
    settingUpWindow_ = true;
    try {
      Task<void> window = steps_.setupWindow(config("title").value_or("Demo App"));
      co_await window;
    } catch (const std::exception& e) {
      // A window of the host's shape is still a usable window.
      appLogger.warning(std::string("[Startup] window set-up failed: ") + e.what());
    }
    if (!alive) co_return;
    listenToWindow();
    settingUpWindow_ = false;
    if (std::exchange(closedDuringSetUp_, false)) onWindowClose();
    Task<void> tray = services_.tray().init();
    co_await tray;
    if (!alive) co_return;

    status_->set("app.preparing_engine");
    Task<void> stop = ignoringErrors(steps_.stopCore());
    co_await stop;
    if (!alive) co_return;
    Task<void> clear = ignoringErrors(steps_.clearSystemProxy());
    co_await clear;
    if (!alive) co_return;
    try {
      Task<void> ensure = steps_.ensureCore();
      co_await ensure;
    } catch (const std::exception& e) {
      appLogger.info(std::string("sing-box binary pre-import failed: ") + e.what());
    }
    if (!alive) co_return;

    status_->set("app.connecting_server");
    Task<std::optional<std::string>> discovery = steps_.discoverApi();
    const std::optional<std::string> api = co_await discovery;
    if (!alive) co_return;
    if (!api) {
      errorMessage_ = "app.server_unreachable";
      screen_ = _AppScreenState::error;
    } else {
      appLogger.info("active API: " + *api);
      status_->set("app.verifying_account");
      Task<bool> check = steps_.checkLogin();
      const bool signedIn = co_await check;
      if (!alive) co_return;
      appLogger.info(std::string("login status: ") + (signedIn ? "true" : "false"));
      screen_ = signedIn ? _AppScreenState::auth : _AppScreenState::unauth;
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!alive) co_return;
  if (failure) {
    // Without a screen to go to, the spinner would turn forever: offer the
    // retry instead.
    appLogger.error("[Startup] start-up failed: " + *failure);
    errorMessage_ = "app.server_unreachable";
    screen_ = _AppScreenState::error;
  }
  running_ = false;
  _buildApp();
  // What start-up read and answered (settings, the core's check, the panel's
  // replies) is freed by now; the first screen need not keep its pages.
  detach(releaseFreedMemorySoon());
}

void _StartupAppState::_retryBootstrap() {
  if (running_ || !lifetime_.alive()) return;
  errorMessage_.reset();
  // Going back to `loading` also changes `shown_`, so a second failure counts as a new state and
  // brings the error screen up again.
  screen_ = _AppScreenState::loading;
  _buildApp();
  detach(_bootstrap());
}

void _StartupAppState::listenToWindow() {
  if (listenedWindow_) return;
  listenedWindow_ = NativePlugins::windowControl();
  if (!listenedWindow_) return;
  windowListener_ = listenedWindow_->addListener([this](embedding::WindowControl::Event event) {
    if (event == embedding::WindowControl::Event::Close) onWindowClose();
  });
  listenedWindow_->setPreventClose(true);
}

void _StartupAppState::onWindowClose() {
  auto window = NativePlugins::windowControl();
  if (!window) return;
  // The set-up in progress would show the window again when it ends.
  if (settingUpWindow_) closedDuringSetUp_ = true;
  window->dismiss();
}

Task<void> _StartupAppState::_cleanupAndExit() {
  return cleanupAndExit(steps_, services_.preferences(), services_.tray());
}

void _StartupAppState::_buildApp() {
  // For example, a start with a valid login goes from `loading` to `auth` and replaces the screens
  // once; the status changes in between do not come through here.
  if (shown_ == screen_) return;
  shown_ = screen_;
  Shell::of(view_).navigator().replaceAll(homeScreen());
}

std::unique_ptr<Screen> _StartupAppState::homeScreen() {
  switch (screen_) {
    case _AppScreenState::loading:
      return std::make_unique<LoadingScreen>(status_);
    case _AppScreenState::error:
      return std::make_unique<ErrorScreen>(
          tr(errorMessage_.value_or("app.server_unreachable")),
          [this, alive = lifetime_.guard()] {
            if (alive) _retryBootstrap();
          },
          steps_.quitApplication);
    case _AppScreenState::unauth:
      return std::make_unique<LoginScreen>(services_);
    case _AppScreenState::auth:
      return std::make_unique<DashboardScreen>(services_);
  }
  return nullptr;
}

StartupApp::StartupApp(embedding::AppView& view, AppServices& services, std::optional<BootstrapSteps> steps)
    : state_(std::make_unique<_StartupAppState>(view, services,
                                                steps ? std::move(*steps) : BootstrapSteps(services))) {}

StartupApp::~StartupApp() = default;

StartupApp& StartupApp::attach(embedding::AppView& view, AppServices& services) {
  auto* app = new StartupApp(view, services);
  g_object_set_data_full(G_OBJECT(view.gobj()), "oc-startup-app", app,
                         [](gpointer data) { delete static_cast<StartupApp*>(data); });
  return *app;
}

}  // namespace app
