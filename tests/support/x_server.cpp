#include "tests/support/x_server.h"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdlib>

namespace testing_support {

namespace {

// Whether the server of display `number` accepts a connection on its socket.
bool accepts(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  g_strlcpy(address.sun_path, path.c_str(), sizeof address.sun_path);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Whether the lock file of display `number` names the process `pid`: the
// server there is ours, not another session's.
bool ownsDisplay(const std::string& number, const char* pid) {
  gchar* text = nullptr;
  if (pid == nullptr ||
      !g_file_get_contents(("/tmp/.X" + number + "-lock").c_str(), &text, nullptr, nullptr)) {
    return false;
  }
  const bool ours = g_ascii_strtoll(text, nullptr, 10) == g_ascii_strtoll(pid, nullptr, 10);
  g_free(text);
  return ours;
}

// One attempt on display `number`: the server, or nullptr.
GSubprocess* startOnce(const std::vector<std::string>& options, const std::string& number);

}  // namespace

std::unique_ptr<XServer> XServer::start(const std::vector<std::string>& options) {
  g_autofree gchar* xvfb = g_find_program_in_path("Xvfb");
  if (xvfb == nullptr) return nullptr;
  // Other sessions on the machine start X servers too: a random high display
  // number, and the server counts as started once the display's lock file
  // names it and it accepts connections (a taken display makes it quit).
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string number = std::to_string(g_random_int_range(1000, 30000));
    GSubprocess* process = startOnce(options, number);
    if (process == nullptr) continue;
    bool ready = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready && g_subprocess_get_identifier(process) != nullptr &&
           std::chrono::steady_clock::now() < end) {
      ready = ownsDisplay(number, g_subprocess_get_identifier(process)) && accepts(number);
      if (!ready) g_usleep(20000);
    }
    if (ready) return std::unique_ptr<XServer>(new XServer(process, ":" + number));
    g_subprocess_force_exit(process);
    g_subprocess_wait(process, nullptr, nullptr);
    g_object_unref(process);
  }
  return nullptr;
}

namespace {

GSubprocess* startOnce(const std::vector<std::string>& options, const std::string& number) {
  // No -displayfd: with it Xvfb writes no lock file, and the lock file is
  // what keeps two servers off one display. -noreset: by default the server
  // resets when its last client leaves, and a program connecting just then
  // (a test's xwininfo being the only client before) cannot open the display.
  std::vector<std::string> args = {"Xvfb", ":" + number, "-noreset", "-nolisten",
                                   "tcp",  "-extension", "GLX"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<const gchar*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  // The server goes with the test process, also when that crashes.
  g_subprocess_launcher_set_child_setup(
      launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  g_object_unref(launcher);
  g_clear_error(&error);
  return process;
}

}  // namespace

XServer::XServer(GSubprocess* process, std::string display)
    : process_(process), display_(std::move(display)) {}

XServer::~XServer() {
  g_subprocess_send_signal(process_, SIGTERM);
  g_subprocess_wait(process_, nullptr, nullptr);
  g_object_unref(process_);
}

bool initGtkOnPrivateServer() {
  static const bool ok = [] {
    if (gdk_display_get_default() == nullptr) {
      // Kept until exit: GTK cannot switch displays once initialised.
      static std::unique_ptr<XServer> server = XServer::start();
      if (!server) return false;
      g_setenv("DISPLAY", server->display().c_str(), TRUE);
      g_unsetenv("WAYLAND_DISPLAY");
      g_setenv("GDK_BACKEND", "x11", TRUE);
      if (!gtk_init_check(nullptr, nullptr)) return false;
    }
    Gtk::Main::init_gtkmm_internals();
    return true;
  }();
  return ok;
}

}  // namespace testing_support
