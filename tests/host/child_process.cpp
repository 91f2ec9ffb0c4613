/*
 * Starts programs for the tests and reads X window facts through command-line tools. A child's
 * exit is learned from an asynchronous wait that completes in the GLib main loop, so the exit
 * queries answer only after the loop has run. The tool helpers block instead and return text: one
 * lists the windows carrying a process id, another narrows that list and parses size, name and map
 * state from it.
 */
#include "tests/host/child_process.h"

#include <signal.h>
#include <sys/prctl.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace testing_support {

// Returns null, after a warning, when the program cannot be started. argv needs at least the
// program name, since the warning reads its first element.
std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv,
                                                  const std::map<std::string, std::string>& env,
                                                  const std::string& outputPath) {
  // Standard error is merged into standard output, so both land in the one file that output()
  // reads.
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_MERGE);
  for (const auto& [key, value] : env)
    g_subprocess_launcher_setenv(launcher, key.c_str(), value.c_str(), TRUE);
  g_subprocess_launcher_set_stdout_file_path(launcher, outputPath.c_str());
  // The program goes with the test process, also when that crashes.
  g_subprocess_launcher_set_child_setup(
      launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
  // These pointers lead into argv's strings, and the null at the end is how GLib finds the length.
  std::vector<const gchar*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, args.data(), &error);
  g_object_unref(launcher);
  if (process == nullptr) {
    g_warning("cannot start %s: %s", argv.front().c_str(), error->message);
    g_error_free(error);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(process, outputPath));
}

ChildProcess::ChildProcess(GSubprocess* process, std::string outputPath)
    : process_(process), outputPath_(std::move(outputPath)), cancel_(g_cancellable_new()) {
  // Kept from the start because GSubprocess gives no identifier once the process has ended, while
  // tests still ask for the pid then.
  pid_ = std::stoi(g_subprocess_get_identifier(process_));
  // The callback gets a bare pointer to this object, which is why the destructor has to see it
  // delivered.
  g_subprocess_wait_async(process_, cancel_, &ChildProcess::onExit, this);
}

ChildProcess::~ChildProcess() {
  // exited_ can lag behind a process that is already dead if the loop has not run; the kill then
  // does nothing and the wait returns at once.
  if (!exited_) {
    g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
  }
  g_cancellable_cancel(cancel_);
  // The cancelled wait still calls back later: let it find nothing to do.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_object_unref(cancel_);
  g_object_unref(process_);
}

// Only a completed wait touches self. Signal deaths count as completed too, and signaled() tells
// them from normal exits.
void ChildProcess::onExit(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  if (g_subprocess_wait_finish(G_SUBPROCESS(source), result, &error)) {
    static_cast<ChildProcess*>(self)->exited_ = true;
  } else {
    g_error_free(error);  // cancelled: the object is going away
  }
}

void ChildProcess::sendSignal(int signal) {
  if (!exited_) g_subprocess_send_signal(process_, signal);
}

bool ChildProcess::signaled() const {
  return exited_ && g_subprocess_get_if_signaled(process_);
}

int ChildProcess::termSignal() const {
  return signaled() ? g_subprocess_get_term_sig(process_) : 0;
}

// Gives -1 while the program runs and also when a signal ended it: exit(3) yields 3, a SIGKILL
// yields -1.
int ChildProcess::exitStatus() const {
  return exited_ && g_subprocess_get_if_exited(process_) ? g_subprocess_get_exit_status(process_)
                                                         : -1;
}

// Reads the file afresh on each call, so a polling test sees new text; a file that cannot be
// opened gives "".
std::string ChildProcess::output() const {
  std::ifstream in(outputPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string runX11Tool(const std::string& display, const std::vector<std::string>& argv) {
  std::vector<const gchar*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  // g_environ_setenv takes over the array it is given and may move it, so only the returned one is
  // freed.
  gchar** env = g_environ_setenv(g_get_environ(), "DISPLAY", display.c_str(), TRUE);
  gchar* out = nullptr;
  // Blocks until the tool ends. If it cannot be started, out stays null and the caller gets "".
  g_spawn_sync(nullptr, const_cast<gchar**>(args.data()), env, G_SPAWN_SEARCH_PATH_FROM_ENVP,
               nullptr, nullptr, &out, nullptr, nullptr, nullptr);
  g_strfreev(env);
  std::string text = out != nullptr ? out : "";
  g_free(out);
  return text;
}

std::string xprop(const std::string& display, const std::string& id, const std::string& property) {
  return runX11Tool(display, {"xprop", "-id", id, property});
}

std::vector<std::string> windowIdsOf(const std::string& display, int pid) {
  std::vector<std::string> ids;
  const std::string tree = runX11Tool(display, {"xwininfo", "-root", "-children"});
  // Takes the id from indented lines such as `   0x600003 "name"`; the "Root window id:" line has
  // words before its number and does not match.
  static const std::regex child(R"(^\s+(0x[0-9a-f]+) )");
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, child)) continue;
    const std::string id = m[1];
    const std::string pidLine = xprop(display, id, "_NET_WM_PID");
    // The "= " before and the newline after make the match exact: 123 is found neither in 1234 nor
    // in 5123.
    if (pidLine.find("= " + std::to_string(pid) + "\n") != std::string::npos) ids.push_back(id);
  }
  return ids;
}

std::vector<XWindow> appWindowsOf(const std::string& display, int pid) {
  std::vector<XWindow> windows;
  for (const auto& id : windowIdsOf(display, pid)) {
    if (xprop(display, id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_NORMAL") ==
        std::string::npos) {
      continue;
    }
    XWindow w;
    w.id = id;
    const std::string info = runX11Tool(display, {"xwininfo", "-id", id});
    std::smatch m;
    // The greedy match runs to the last quote on the line, so quotes within a title are kept. An
    // unnamed window has no quoted part and leaves name empty.
    static const std::regex name(R"(Window id: 0x[0-9a-f]+ "(.*)\"\n)");
    if (std::regex_search(info, m, name)) w.name = m[1];
    w.viewable = info.find("Map State: IsViewable") != std::string::npos;
    static const std::regex width(R"(Width: (\d+))");
    static const std::regex height(R"(Height: (\d+))");
    if (std::regex_search(info, m, width)) w.width = std::stoi(m[1]);
    if (std::regex_search(info, m, height)) w.height = std::stoi(m[1]);
    windows.push_back(w);
  }
  return windows;
}

}  // namespace testing_support
