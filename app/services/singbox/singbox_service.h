#pragma once
// The sing-box core process: one at a time, owned by the app's services. Picks the local
// ports, builds and writes the configuration, launches and watches the core,
// reloads it with SIGHUP, restarts it on the same ports, stops it and sweeps
// up orphans; sets and clears the desktop's system proxy; grants and removes
// the capabilities TUN mode needs.
#include <functional>
#include <optional>
#include <string>

#include <gio/gio.h>

#include "app/runtime/app_error.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/services/singbox/node_record.h"
#include "app/services/singbox/proxy_guard.h"
#include "app/services/singbox/singbox_clash_api.h"
#include "app/services/singbox/singbox_state.h"
#include "app/services/singbox/traffic_monitor.h"

namespace app {

// The user closed or failed the authorisation prompt for TUN mode; callers
// tell it from other failures by its type, not its (translated) text.
class TunAuthorisationCancelled : public AppError {
 public:
  using AppError::AppError;
};

// The core did not come up; the text says why (the core's own last line
// when it gave one).
class CoreStartFailed : public AppError {
 public:
  CoreStartFailed(const std::string& message, std::string lastErrorLine = {})
      : AppError(message), lastErrorLine_(std::move(lastErrorLine)) {}
  const std::string& lastErrorLine() const { return lastErrorLine_; }

 private:
  std::string lastErrorLine_;
};

class Preferences;
class SecretStore;
struct LaunchResult;

class SingboxService {
 public:
  // `preferences` gives "allow_lan" and the routing rules and chain
  // proxies; `secrets` keeps the configuration's key and chain passwords.
  SingboxService(Preferences& preferences, SecretStore& secrets);
  ~SingboxService();
  SingboxService(const SingboxService&) = delete;
  SingboxService& operator=(const SingboxService&) = delete;

  // The running core's control API and traffic stream.
  SingboxClashApi& clashApi() { return clash_; }
  TrafficMonitor& trafficMonitor() { return traffic_; }

  // Starts a core for these nodes. Expects none to be running.
  Task<void> connectWithNodes(SharedNodeList nodes, bool tun, bool reuseCurrentPorts = false);
  // Writes the configuration and launches the core; raises with the user-facing
  // reason when it does not keep running.
  Task<void> startWithConfig(std::string configJson);
  // Stops the core and any orphan left by an earlier run. Never raises.
  Task<void> stop();
  // Hot reload; on failure a fresh connect on new ports.
  Task<void> reloadRunningCore(SharedNodeList nodes, bool tun);
  // Hot reload only; raises on failure.
  Task<void> reloadWithNodes(SharedNodeList nodes, bool tun);
  // Stop and start on the same ports with the last nodes and TUN flag. False
  // when there was never a connect or the start failed; errors of a native
  // plug-in reach the caller.
  Task<bool> restartCore();
  bool isRunning() const;

  // The desktop's HTTP, HTTPS and SOCKS proxy at 127.0.0.1 and the inbound
  // port, through the host's system-proxy plug-in; the proxy guard then
  // watches over it (and the running core) until it is cleared.
  Task<void> setSystemProxy();
  // Turns the desktop's system proxy off. Fails when there is no such plug-in
  // or no desktop setting could be written; callers at start-up and exit
  // ignore that.
  Task<void> clearSystemProxy();
  // Grants the core the network capabilities TUN mode needs (an
  // authorisation prompt); raises "singbox.auth_cancelled" when the user
  // dismisses it. Cancelling `cancellable` (the caller went away) closes
  // the prompt and raises a cancelled error.
  Task<void> setTunPermission(GCancellable* cancellable = nullptr);
  Task<void> clearTunPermission();

  // Process-wide state other parts read.
  int inboundPort() const;
  // "127.0.0.1:<port>" of the Clash API.
  std::string clashApiAddress() const;
  // The Clash API port: the integer after the last ":" of the address, 12440
  // when that does not parse.
  int clashApiPort() const;
  // The Clash API's secret for the running core: random for every start, so
  // no other local user can steer the core. Empty before the first start.
  std::string clashApiSecret() const;
  bool tunEnabled() const;
  // The home screen shows the new TUN state while it switches.
  void setTunEnabled(bool enabled);
  // Run after a successful restartCore; the home screen installs and clears it.
  void setOnCoreRestarted(std::function<void()> callback);
  // Run, from the child's exit, when a core that had started ends without a
  // stop (it crashed or was killed); isRunning() is false by then. The
  // connection engine installs it.
  void setOnCoreExited(std::function<void(const std::string& lastErrorLine)> callback);
  // Why the last failed restartCore failed: the core's last error line when
  // it gave one, else the error's text.
  const std::string& lastRestartFailure() const { return state_.lastRestartFailure; }

  Task<void> _startWithFixedPorts(SharedNodeList nodes, int inbound, int clash);
  // The first port from `start` on (twenty tried) that 127.0.0.1 can listen
  // on, other than `chosen` (a port already picked for another listener of
  // the same core); `start` itself when none can.
  static int _findFreePort(int start, int chosen = 0);
  // Ends cores left running by this or an earlier run of the program, found
  // by their command line.
  Task<void> _killOrphanedDesktopProcesses();
  // Deletes the core's cache database and its companions; never raises.
  void _clearCacheFile();
  // The key "config.json" is encrypted with: random per installation, kept
  // in the secret store, fetched once per run.
  Task<std::string> _getConfigKey();

  // The process-wide state: tests reset it between cases.
  SingboxState& state() { return state_; }

 private:
  Task<LaunchResult> launchOnce(std::string core, std::string plain);
  Task<void> removePlainConfigLater(std::string plain);
  Task<std::string> buildConfiguration(SharedNodeList nodes, int inbound, int clash, bool tun);

  Preferences& preferences_;
  SecretStore& secrets_;
  SingboxState state_;
  SingboxClashApi clash_{*this};
  TrafficMonitor traffic_{clash_};
  // Runs while the desktop's proxy points at the core.
  ProxyGuard guard_;
  // Last: ends before the members its coroutines touch.
  Lifetime lifetime_;
};

}  // namespace app
