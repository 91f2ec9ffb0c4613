#pragma once
// A private X server (Xvfb) for tests that need a display of their own: the
// windows of other tests never mix with theirs, and root-window properties
// (a faked window manager, a work area) stay private.
#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class XServer {
 public:
  // Starts Xvfb with the given options (screen layout) on a free, random
  // display number, without resets (-noreset) and bound to the test process
  // (it ends when the process does, even by a crash); returns once the
  // server is ours and accepts clients. nullptr when Xvfb is not installed or
  // does not start.
  static std::unique_ptr<XServer> start(const std::vector<std::string>& options = {"-screen", "0",
                                                                                   "1280x800x24"});
  ~XServer();  // stops the server
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N"
  const std::string& display() const { return display_; }

 private:
  XServer(GSubprocess* process, std::string display);
  GSubprocess* process_;
  std::string display_;
};

// Initialises GTK (and gtkmm) for this process on a private 1280x800 X
// server, started once and kept until the process ends. When GTK is already
// initialised, keeps its display. False when there is no display to be had.
bool initGtkOnPrivateServer();

}  // namespace testing_support
