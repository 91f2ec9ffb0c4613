// proxy_guard <kept settings file>
//
// Started by the app while the desktop's proxy points at it, with a pipe as
// standard input on which the app writes lines:
//   "core <pid> <executable>"   the core to end should the app die
//   "clean-exit"                the app cleans up itself: stand down
// It sleeps in read() (no timer, no polling). When the pipe ends without
// "clean-exit" (the app was killed or crashed) it ends that core, only when
// the pid still runs that executable, gives the desktop the kept settings
// back, and exits.
#include <gio/gio.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/plugins/saved_proxy_settings.h"

namespace {

constexpr int kRestoreLimitSeconds = 5;

struct Core {
  pid_t pid = 0;
  std::string executable;
};

// Reads the app's lines until the pipe ends; true when it said "clean-exit".
bool waitForTheApp(Core& core) {
  std::string pending;
  char buffer[512];
  while (true) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t newline;
    while ((newline = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      if (line == "clean-exit") return true;
      if (line.rfind("core ", 0) == 0) {
        const std::size_t space = line.find(' ', 5);
        if (space == std::string::npos) continue;
        core.pid = static_cast<pid_t>(std::atoi(line.substr(5, space - 5).c_str()));
        core.executable = line.substr(space + 1);
      }
    }
  }
}

// Ends the core only when the pid still runs the program the app started: a
// pid reused by another program since is left alone.
void endCore(const Core& core) {
  if (core.pid <= 0 || core.executable.empty()) return;
  const std::string link = "/proc/" + std::to_string(core.pid) + "/exe";
  g_autofree gchar* running = g_file_read_link(link.c_str(), nullptr);
  char expected[PATH_MAX];
  if (running == nullptr || realpath(core.executable.c_str(), expected) == nullptr) return;
  if (std::string(expected) != running) return;
  kill(core.pid, SIGKILL);
}

gboolean giveUp(gpointer loop) {
  g_printerr("proxy_guard: the desktop's proxy settings could not be restored in time\n");
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: proxy_guard <kept settings file>\n");
    return 2;
  }
  // Out of the app's session and process group: a terminal's Ctrl-C or a
  // hang-up aimed at the app must not take the guard along.
  setsid();
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);

  Core core;
  if (waitForTheApp(core)) return 0;

  endCore(core);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  bool finished = false;
  bool restored = false;
  // GNOME alone answers before the call returns; KDE's tools need the loop.
  host::restoreDesktopProxy(argv[1], nullptr, host::desktopIsKde(), [&finished, &restored, loop](bool ok) {
    finished = true;
    restored = ok;
    g_main_loop_quit(loop);
  });
  if (!finished) {
    g_timeout_add_seconds(kRestoreLimitSeconds, &giveUp, loop);
    g_main_loop_run(loop);
  }
  g_main_loop_unref(loop);
  // The default backend (dconf) writes asynchronously: wait for it before
  // the process goes.
  g_settings_sync();
  return restored ? 0 : 1;
}
