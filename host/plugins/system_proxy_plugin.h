#pragma once
// The desktop's system proxy (SystemProxy), written without blocking the
// main loop.
//
// GNOME: GSettings schema "org.gnome.system.proxy" (children .http, .https,
// .socks with "host" and "port"; "mode" "manual"). KDE (XDG_CURRENT_DESKTOP
// contains "KDE"): the same in kioslaverc through kwriteconfig6 or
// kwriteconfig5, run one after another as child processes whose exits are
// awaited on the loop, then KIO is told to reread it. On KDE the GNOME
// settings are written too when the schema is installed (GTK programs there
// read them), but success is KDE's.
//
// Before the desktop is first pointed at the app, the user's own settings are
// kept in a file (SavedProxySettings); clearing puts them back and forgets
// the file. Settings that already point at the app (left by a crash) are
// never kept as the user's, and without a kept record only such settings are
// turned off: a user's own proxy is never thrown away.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "embedding/app_view.h"
#include "embedding/plugins.h"
#include "host/plugins/saved_proxy_settings.h"

namespace host {

class SystemProxyPlugin final : public embedding::SystemProxy {
 public:
  // `backend` nullptr: the default GSettings backend. Tests pass a key file.
  // `savedPath`: where the user's settings are kept while the app's are on.
  SystemProxyPlugin(std::string savedPath, GSettingsBackend* backend = nullptr);
  ~SystemProxyPlugin() override;
  SystemProxyPlugin(const SystemProxyPlugin&) = delete;
  SystemProxyPlugin& operator=(const SystemProxyPlugin&) = delete;

  void setProxy(const std::string& host, int port, Done done) override;
  void clearProxy(Done done) override;

  static bool isKde();
  // "<user data dir>/<application id>/" + kSavedProxyFileName.
  static std::string defaultSavedPath();

 private:
  struct Desktop;
  // Shared with the calls in flight, so the plug-in may go before they end.
  std::shared_ptr<Desktop> desktop_;
};

void registerSystemProxyPlugin(embedding::AppView& view);

}  // namespace host
