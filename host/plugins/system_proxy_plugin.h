#pragma once
// The desktop's system proxy (SystemProxy).
//
// GNOME: GSettings schema "org.gnome.system.proxy" (children .http, .https,
// .socks with "host" and "port"; "mode" "manual" or "none"), synced before the
// call returns. KDE (XDG_CURRENT_DESKTOP contains "KDE"): the same in
// kioslaverc through kwriteconfig6 or kwriteconfig5, then KIO is told to
// reread it. On KDE the GNOME settings are written too when the schema is
// installed (GTK programs there read them), but success is KDE's.
#include <gio/gio.h>

#include <string>
#include <vector>

#include "embedding/app_view.h"
#include "embedding/plugins.h"

namespace host {

class SystemProxyPlugin final : public embedding::SystemProxy {
 public:
  // `backend` nullptr: the default GSettings backend. Tests pass a key file.
  explicit SystemProxyPlugin(GSettingsBackend* backend = nullptr);
  ~SystemProxyPlugin() override;
  SystemProxyPlugin(const SystemProxyPlugin&) = delete;
  SystemProxyPlugin& operator=(const SystemProxyPlugin&) = delete;

  bool setProxy(const std::string& host, int port) override;
  bool clearProxy() override;

  static bool isKde();

 private:
  bool writeGnome(const std::string* host, int port);
  bool writeKde(const std::string* host, int port);

  GSettingsBackend* backend_ = nullptr;
};

// Runs argv (no shell) and waits for it; true when it exits with status 0.
bool runProgram(const std::vector<std::string>& argv);

void registerSystemProxyPlugin(embedding::AppView& view);

}  // namespace host
