// standin_core run -c <configuration file>
//
// Stands in for the sing-box core: checks the configuration document, serves
// the Clash API subset and relays the mixed inbound's traffic directly.
// SIGHUP re-reads the document; SIGINT and SIGTERM stop it (exit status 0).
// README.md describes the behaviour and the test switches.
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <iostream>
#include <string_view>

#include "tools/standin_core/core_log.h"
#include "tools/standin_core/core_service.h"
#include "tools/standin_core/test_switches.h"

namespace {

struct Run {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  standin_core::CoreService* core = nullptr;
  int exitStatus = 0;

  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() { g_main_loop_unref(loop); }
};

gboolean stop(gpointer run) {
  g_main_loop_quit(static_cast<Run*>(run)->loop);
  return G_SOURCE_CONTINUE;
}

gboolean ignoreSignal(gpointer) {
  standin_core::printLogLine("WARN", "SIGINT ignored (STANDIN_CORE_IGNORE_SIGINT)");
  return G_SOURCE_CONTINUE;
}

gboolean reload(gpointer run) {
  static_cast<Run*>(run)->core->reload();
  return G_SOURCE_CONTINUE;
}

gboolean die(gpointer data) {
  auto* run = static_cast<Run*>(data);
  standin_core::printLogLine("FATAL", "exiting as STANDIN_CORE_EXIT_AFTER asks");
  run->exitStatus = 1;
  g_main_loop_quit(run->loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string_view(argv[1]) != "run" || std::string_view(argv[2]) != "-c") {
    std::cerr << "Usage: " << (argc > 0 ? argv[0] : "standin_core")
              << " run -c <configuration file>" << std::endl;
    return 1;
  }
  standin_core::TestSwitches switches;
  try {
    switches = standin_core::readTestSwitches();
  } catch (const std::invalid_argument& e) {
    std::cerr << "standin_core: " << e.what() << std::endl;
    return 1;
  }
  if (switches.failLine) {
    std::cerr << *switches.failLine << std::endl;
    return 1;
  }

  Run run;
  standin_core::CoreService core(argv[3], switches.clashApiDelay);
  run.core = &core;
  // Installed before the start, so an early signal is not fatal by default.
  g_unix_signal_add(SIGHUP, reload, &run);
  if (switches.ignoreSigint) {
    g_unix_signal_add(SIGINT, ignoreSignal, nullptr);
  } else {
    g_unix_signal_add(SIGINT, stop, &run);
  }
  g_unix_signal_add(SIGTERM, stop, &run);
  try {
    core.start();
  } catch (const standin_core::CoreError& e) {
    standin_core::printLogLine("FATAL", e.what());
    return 1;
  }
  if (switches.exitAfter) {
    g_timeout_add(static_cast<guint>(switches.exitAfter->count()), die, &run);
  }
  g_main_loop_run(run.loop);
  return run.exitStatus;
}
