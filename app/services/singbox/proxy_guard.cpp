#include "app/services/singbox/proxy_guard.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "app/platform/paths.h"
#include "app/services/log/app_logger.h"
#include "embedding/plugins.h"
#include "embedding/project.h"

namespace app {

namespace {

// Reaps the guard once it has exited, so no zombie stays behind.
void guardExited(GObject* source, GAsyncResult* result, gpointer) {
  g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr);
  g_object_unref(source);
}

}  // namespace

ProxyGuard::ProxyGuard(std::string program, std::string savedSettings)
    : program_(std::move(program)), savedSettings_(std::move(savedSettings)) {}

ProxyGuard::ProxyGuard()
    : ProxyGuard(embedding::Project::executableDirectory() + "/proxy_guard",
                 supportDirectory() + "/" + embedding::kSavedProxyFileName) {}

ProxyGuard::~ProxyGuard() {
  closeSocket();
}

bool ProxyGuard::watch(int corePid, const std::string& coreExecutable) {
  if (!watching() && !start()) return false;
  return say("core " + std::to_string(corePid) + " " + coreExecutable);
}

void ProxyGuard::standDown() {
  if (!watching()) return;
  say("clean-exit");
  closeSocket();
}

bool ProxyGuard::start() {
  if (!g_file_test(program_.c_str(), G_FILE_TEST_IS_EXECUTABLE)) {
    appLogger.warning("[ProxyGuard] " + program_ + " is missing: the desktop proxy is unguarded");
    return false;
  }
  // Close-on-exec on both ends: no other child (the core above all) may
  // hold the socket open, or the guard would not see the app go. The
  // guard's end becomes its standard input, which exec keeps.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    appLogger.warning(std::string("[ProxyGuard] no socket: ") + g_strerror(errno));
    return false;
  }
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  g_subprocess_launcher_take_stdin_fd(launcher, ends[1]);
  const gchar* argv[] = {program_.c_str(), savedSettings_.c_str(), nullptr};
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv, &error);
  g_object_unref(launcher);
  if (process == nullptr) {
    appLogger.warning(std::string("[ProxyGuard] cannot start: ") + error->message);
    g_error_free(error);
    close(ends[0]);
    return false;
  }
  g_subprocess_wait_async(process, nullptr, &guardExited, nullptr);
  socket_ = ends[0];
  return true;
}

bool ProxyGuard::say(const std::string& line) {
  const std::string message = line + "\n";
  // A few bytes into an idle socket's buffer: never waits. MSG_NOSIGNAL: a
  // guard that died must not take the app along with SIGPIPE.
  if (send(socket_, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size())) {
    return true;
  }
  appLogger.warning(std::string("[ProxyGuard] the guard is gone: ") + g_strerror(errno));
  closeSocket();
  return false;
}

void ProxyGuard::closeSocket() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
}

}  // namespace app
