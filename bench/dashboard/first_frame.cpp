// Start-up as a user meets it: execs the program given on the command line
// and prints the time from exec to its window being mapped (the host maps
// the window once its first frame is drawn), then the resident memory once
// the first screen has settled: the start-up decided which screen comes
// first ("login status: " in the log), one more second passed, and the
// memory is read from /proc.
//
//   first_frame PROGRAM [ARGS...]
//
// Needs a display without a window manager (Xvfb), so the program's own map
// request is the map event seen on the root window.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// One "Name:   1234 kB" line of /proc/PID/status or smaps_rollup, in MB.
double procMegabytes(pid_t pid, const char* file, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  const std::string key = std::string(name) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  }
  return -1;
}

// Reads the child's output until `needle` shows or `deadline` passes.
bool waitForOutput(int fd, const std::string& needle, Steady::time_point deadline) {
  std::string seen;
  char buffer[4096];
  while (Steady::now() < deadline) {
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count());
    if (poll(&p, 1, left > 0 ? left : 0) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find(needle) != std::string::npos) return true;
    // Keep only a tail long enough to hold the needle across reads.
    if (seen.size() > 2 * needle.size()) seen.erase(0, seen.size() - needle.size());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_frame PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  // On a terminal the program's log is written line by line, as it is at a
  // desktop; into a pipe it would arrive in blocks, late.
  int terminal = -1;
  const Steady::time_point start = Steady::now();
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return 1;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }

  double mappedMs = -1;
  const int xfd = ConnectionNumber(display);
  while (mappedMs < 0 && msSince(start) < 20000) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) {
        mappedMs = msSince(start);
        break;
      }
    }
    if (mappedMs >= 0) break;
    pollfd p{.fd = xfd, .events = POLLIN, .revents = 0};
    poll(&p, 1, 100);
    // Drain the child's log meanwhile so it never blocks on a full pipe.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    char sink[4096];
    while (read(terminal, sink, sizeof sink) > 0) {
    }
  }
  fcntl(terminal, F_SETFL, 0);
  const bool decided = waitForOutput(terminal, "login status: ", Steady::now() + std::chrono::seconds(20));
  // The chosen screen is built and drawn in the next turns of its loop.
  usleep(1000 * 1000);
  const double rss = procMegabytes(child, "status", "VmRSS");
  const double anon = procMegabytes(child, "smaps_rollup", "Anonymous");
  const double pss = procMegabytes(child, "smaps_rollup", "Pss");
  std::printf("first_frame_ms=%.1f first_screen=%s rss_mb=%.1f pss_mb=%.1f anon_mb=%.1f\n", mappedMs,
              decided ? "yes" : "no", rss, pss, anon);
  std::fflush(stdout);
  // Asked to quit as the desktop would ask; killed only if it does not.
  kill(child, SIGTERM);
  for (int i = 0; i < 50 && waitpid(child, nullptr, WNOHANG) == 0; ++i) usleep(100 * 1000);
  if (waitpid(child, nullptr, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  XCloseDisplay(display);
  return mappedMs >= 0 && decided ? 0 : 1;
}
