#pragma once
// The app's side of the proxy guard: the small program in the bundle that
// gives the desktop the user's proxy settings back, and ends the core, when
// the app dies while the desktop points at it. It runs outside the app's
// process group, with no privileges, and learns of the app's death from the
// end of a socket the app holds (no polling on either side).
#include <gio/gio.h>

#include <string>

namespace app {

class ProxyGuard {
 public:
  // `program`: the guard's path; `savedSettings`: the kept settings file.
  ProxyGuard(std::string program, std::string savedSettings);
  // The guard beside the running executable (the bundle's root) and the
  // kept settings in the support directory.
  ProxyGuard();
  // Lets the guard go without standing it down: should the app still point
  // the desktop at itself, the guard restores it.
  ~ProxyGuard();
  ProxyGuard(const ProxyGuard&) = delete;
  ProxyGuard& operator=(const ProxyGuard&) = delete;

  // Starts the guard unless one runs, and names the core it should end
  // (pid 0: none). False when the guard cannot be started.
  bool watch(int corePid, const std::string& coreExecutable);
  // The app restored the desktop itself: the guard exits without acting.
  void standDown();
  bool watching() const { return socket_ >= 0; }

 private:
  bool start();
  bool say(const std::string& line);
  void closeSocket();

  std::string program_;
  std::string savedSettings_;
  int socket_ = -1;
};

}  // namespace app
