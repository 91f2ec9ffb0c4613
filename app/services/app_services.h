#pragma once
// The services the app runs on, made once at start-up and handed down to the
// screens (and built afresh by each test): the preferences, the secret
// store, the panel session with the sign-in token, the core service, the
// connection engine and the tray that shows it. Nothing below reaches these
// through static state.
#include "app/services/auth_token_store.h"
#include "app/services/connection/connection_controller.h"
#include "app/services/request.h"
#include "app/services/singbox/singbox_service.h"
#include "app/services/tray_service.h"

namespace app {

class Preferences;
class SecretStore;

class AppServices {
 public:
  AppServices(Preferences& preferences, SecretStore& secrets)
      : preferences_(preferences),
        secrets_(secrets),
        tokens_(secrets, preferences),
        panel_(tokens_),
        core_(preferences, secrets),
        connection_(core_, panel_, preferences),
        tray_(connection_) {}
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  Preferences& preferences() { return preferences_; }
  SecretStore& secrets() { return secrets_; }
  PanelSession& panel() { return panel_; }
  SingboxService& core() { return core_; }
  ConnectionController& connection() { return connection_; }
  TrayService& tray() { return tray_; }

 private:
  Preferences& preferences_;
  SecretStore& secrets_;
  AuthTokenStore tokens_;
  PanelSession panel_;
  SingboxService core_;
  ConnectionController connection_;
  TrayService tray_;
};

}  // namespace app
