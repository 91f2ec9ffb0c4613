#include "app/services/tray_service.h"

#include "app/platform/localization.h"
#include "app/services/connection/connection_controller.h"
#include "app/services/native_plugins.h"
#include "app/services/quit_action.h"

namespace app {

TrayService::TrayService(ConnectionController& connection) : connection_(connection) {}

TrayService::~TrayService() {
  engineChanged_.disconnect();
  if (window_) window_->removeListener(windowListener_);
}

Task<void> TrayService::init() {
  if (!tray_) {
    tray_ = NativePlugins::tray();
    if (!tray_) co_return;
    engineChanged_ = connection_.signal_connection().connect([this] { update(); });
    window_ = NativePlugins::windowControl();
    if (window_) {
      // The item's text says what a click does: show or hide.
      windowListener_ = window_->addListener([this](embedding::WindowControl::Event event) {
        if (event == embedding::WindowControl::Event::Show ||
            event == embedding::WindowControl::Event::Hide) {
          update();
        }
      });
    }
  }
  update();
  co_return;
}

Task<void> TrayService::refresh() {
  update();
  co_return;
}

Task<void> TrayService::shutdown() {
  engineChanged_.disconnect();
  if (window_) window_->removeListener(windowListener_);
  window_.reset();
  if (tray_) tray_->remove();
  tray_.reset();
  co_return;
}

void TrayService::update() {
  if (!tray_) return;
  const bool routed = connection_.protecting();
  // The service's name, which the entry gave the application.
  const gchar* title = g_get_application_name();
  tray_->show(routed ? kTrayRoutedIcon : kTrayIdleIcon, title != nullptr ? title : "",
              tr(routed ? "tray.routed" : "tray.not_routed"));
  const bool visible = window_ && window_->isVisible();
  std::vector<embedding::Tray::MenuItem> items;
  items.push_back({kTrayWindowItem, tr(visible ? "tray.hide_window" : "tray.show_window"), true, {}});
  items.push_back({kTrayProxyItem, tr("home.system_proxy"),
                   connection_.coreRunning(), connection_.systemProxy()});
  items.push_back({"", "", true, {}});
  items.push_back({kTrayQuitItem, tr("tray.quit"), true, {}});
  tray_->setMenu(std::move(items), [this](const std::string& id) { activate(id); });
}

void TrayService::activate(const std::string& item) {
  if (item == kTrayWindowItem) {
    toggleWindow();
  } else if (item == embedding::Tray::kActivate) {
    if (window_) window_->present();
  } else if (item == kTrayProxyItem) {
    // The home tile's switch: the engine tells every view of the outcome.
    if (connection_.coreRunning()) detach(connection_.toggleSystemProxy());
  } else if (item == kTrayQuitItem) {
    requestExit();
  }
}

void TrayService::toggleWindow() {
  if (!window_) return;
  if (window_->isVisible()) {
    window_->dismiss();
  } else {
    window_->present();
  }
}

}  // namespace app
