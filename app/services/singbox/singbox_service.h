#pragma once
// The sing-box core process: one at a time, process-wide. Picks the local
// ports, builds and writes the configuration, launches and watches the core,
// reloads it with SIGHUP, restarts it on the same ports, stops it and sweeps
// up orphans; sets and clears the desktop's system proxy; grants and removes
// the capabilities TUN mode needs.
#include <functional>
#include <optional>
#include <string>

#include "app/runtime/app_error.h"
#include "app/runtime/task.h"
#include "app/services/singbox/node_record.h"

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
  using AppError::AppError;
};

class SingboxService {
 public:
  // Starts a core for these nodes. Expects none to be running.
  static Task<void> connectWithNodes(NodeList nodes, bool tun, bool reuseCurrentPorts = false);
  // Writes the configuration and launches the core; raises with the user-facing
  // reason when it does not keep running.
  static Task<void> startWithConfig(std::string configJson);
  // Stops the core and any orphan left by an earlier run. Never raises.
  static Task<void> stop();
  // Hot reload; on failure a fresh connect on new ports.
  static Task<void> reloadRunningCore(NodeList nodes, bool tun);
  // Hot reload only; raises on failure.
  static Task<void> reloadWithNodes(NodeList nodes, bool tun);
  // Stop and start on the same ports with the last nodes and TUN flag. False
  // when there was never a connect or the start failed; errors of a native
  // plug-in reach the caller.
  static Task<bool> restartCore();
  static bool isRunning();

  // The desktop's HTTP, HTTPS and SOCKS proxy at 127.0.0.1 and the inbound
  // port, through the host's system-proxy plug-in.
  static Task<void> setSystemProxy();
  // Turns the desktop's system proxy off. Fails when there is no such plug-in
  // or no desktop setting could be written; callers at start-up and exit
  // ignore that.
  static Task<void> clearSystemProxy();
  // Grants the core the network capabilities TUN mode needs (an
  // authorisation prompt); raises "singbox.auth_cancelled" when the user
  // dismisses it.
  static Task<void> setTunPermission();
  static Task<void> clearTunPermission();

  // Process-wide state other parts read.
  static int inboundPort();
  // "127.0.0.1:<port>" of the Clash API.
  static std::string clashApiAddress();
  // The Clash API port: the integer after the last ":" of the address, 12440
  // when that does not parse.
  static int clashApiPort();
  // The Clash API's secret for the running core: random for every start, so
  // no other local user can steer the core. Empty before the first start.
  static std::string clashApiSecret();
  static bool tunEnabled();
  // The home screen shows the new TUN state while it switches.
  static void setTunEnabled(bool enabled);
  // Run after a successful restartCore; the home screen installs and clears it.
  static void setOnCoreRestarted(std::function<void()> callback);

  static Task<void> _startWithFixedPorts(NodeList nodes, int inbound, int clash);
  // The first port from `start` on (twenty tried) that 127.0.0.1 can listen
  // on; `start` itself when none can.
  static int _findFreePort(int start);
  // Ends cores left running by this or an earlier run of the program, found
  // by their command line.
  static Task<void> _killOrphanedDesktopProcesses();
  // Deletes the core's cache database and its companions; never raises.
  static void _clearCacheFile();
  // The key "config.json" is encrypted with: random per installation, kept
  // in the secret store, fetched once per run.
  static Task<std::string> _getConfigKey();
};

}  // namespace app
