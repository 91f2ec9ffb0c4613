#pragma once
// A program run by a test (desktop_host): its environment, its output in a
// file, its exit observed through the GLib main loop. Killed (SIGKILL) and
// reaped when the object goes, if still running.
#include <gio/gio.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
 public:
  // `env` is added to (and overrides) the test's own environment.
  static std::unique_ptr<ChildProcess> spawn(const std::vector<std::string>& argv,
                                             const std::map<std::string, std::string>& env,
                                             const std::string& outputPath);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }
  void sendSignal(int signal);
  // Known once the main loop has run after the exit.
  bool exited() const { return exited_; }
  bool signaled() const;
  int termSignal() const;
  int exitStatus() const;
  // Standard output and error so far.
  std::string output() const;

 private:
  ChildProcess(GSubprocess* process, std::string outputPath);
  static void onExit(GObject* source, GAsyncResult* result, gpointer self);

  GSubprocess* process_;
  std::string outputPath_;
  int pid_ = 0;
  bool exited_ = false;
  GCancellable* cancel_;
};

// Standard output of a program run to its end with DISPLAY set.
std::string runX11Tool(const std::string& display, const std::vector<std::string>& argv);

struct XWindow {
  std::string id;    // "0x600003"
  std::string name;  // "" when none
  bool viewable = false;
  int width = 0;
  int height = 0;
};

// The top-level windows of the process (by _NET_WM_PID) that GTK made for
// its windows (they carry _NET_WM_WINDOW_TYPE), read with xwininfo and xprop.
std::vector<XWindow> appWindowsOf(const std::string& display, int pid);
// Every top-level window carrying _NET_WM_PID = pid.
std::vector<std::string> windowIdsOf(const std::string& display, int pid);
// xprop's answer for one property of one window.
std::string xprop(const std::string& display, const std::string& id, const std::string& property);

}  // namespace testing_support
