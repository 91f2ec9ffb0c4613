#pragma once
// The desktop's system proxy (SystemProxy), written without blocking the
// main loop.
//
// GNOME: GSettings schema "org.gnome.system.proxy" (children .http, .https,
// .socks with "host" and "port"; "mode" "manual" or "none"). KDE
// (XDG_CURRENT_DESKTOP contains "KDE"): the same in kioslaverc through
// kwriteconfig6 or kwriteconfig5, run one after another as child processes
// whose exits are awaited on the loop, then KIO is told to reread it. On KDE
// the GNOME settings are written too when the schema is installed (GTK
// programs there read them), but success is KDE's.
#include <gio/gio.h>

#include <functional>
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

  void setProxy(const std::string& host, int port, Done done) override;
  void clearProxy(Done done) override;

  static bool isKde();

 private:
  bool writeGnome(const std::string* host, int port);

  GSettingsBackend* backend_ = nullptr;
};

// Starts argv (no shell) and returns at once; `done` gets true when the
// program exits with status 0, false when it fails or cannot start.
void runProgram(const std::vector<std::string>& argv, std::function<void(bool ok)> done);

void registerSystemProxyPlugin(embedding::AppView& view);

}  // namespace host
