/*
 * Installs a GLib log writer and a reporter for failed detached tasks, both of which end in
 * appLogger. The writer picks the domain and message out of the structured fields, drops what GLib
 * itself would drop and formats the rest. Lines from the main thread are recorded at once; those
 * from other threads wait for an idle callback on the main loop, so they can appear later than
 * newer main-thread lines.
 */
#include "app/log_routing.h"

#include "app/runtime/task.h"
#include "app/services/log/app_logger.h"

namespace app {

namespace {

GThread* mainThread = nullptr;

// The level is a bit mask that can carry flags besides the level itself, so bits are tested
// instead of compared, and the most severe one decides.
const char* levelWord(GLogLevelFlags level) {
  if (level & G_LOG_LEVEL_ERROR) return "ERROR";
  if (level & G_LOG_LEVEL_CRITICAL) return "CRITICAL";
  if (level & G_LOG_LEVEL_WARNING) return "WARNING";
  if (level & G_LOG_LEVEL_MESSAGE) return "Message";
  if (level & G_LOG_LEVEL_INFO) return "INFO";
  return "DEBUG";
}

LogLevel appLevel(GLogLevelFlags level) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return LogLevel::error;
  if (level & G_LOG_LEVEL_WARNING) return LogLevel::warning;
  if (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return LogLevel::info;
  return LogLevel::debug;
}

void record(LogLevel level, const std::string& line) {
  switch (level) {
    case LogLevel::debug:
      appLogger.debug(line);
      break;
    case LogLevel::info:
      appLogger.info(line);
      break;
    case LogLevel::warning:
      appLogger.warning(line);
      break;
    case LogLevel::error:
      appLogger.error(line);
      break;
  }
}

// A line on its way to the main loop. The idle source owns it: the destroy callback deletes it
// once the source is removed.
struct PendingLine {
  LogLevel level;
  std::string line;
};

GLogWriterOutput writeToAppLogger(GLogLevelFlags level, const GLogField* fields, gsize count,
                                  gpointer) {
  const char* domain = nullptr;
  const char* message = nullptr;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    if (key == "GLIB_DOMAIN") domain = static_cast<const char*>(fields[i].value);
    if (key == "MESSAGE") message = static_cast<const char*>(fields[i].value);
  }
  // Debug and info messages stay as quiet as GLib keeps them (G_MESSAGES_DEBUG).
  if (g_log_writer_default_would_drop(level, domain)) return G_LOG_WRITER_HANDLED;
  // A fatal message ends the process right after this returns: GLib's own
  // writer puts it on standard error first.
  if (level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) {
    // Fatal messages go to GLib's writer alone and are not recorded in appLogger.
    return g_log_writer_default(level, fields, count, nullptr);
  }
  std::string line = glibLogLine(domain, level, message);
  if (g_thread_self() == mainThread) {
    record(appLevel(level), line);
  } else {
    // The logger and its ring belong to the main loop.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto* pending = static_cast<PendingLine*>(data);
          record(pending->level, pending->line);
          return G_SOURCE_REMOVE;
        },
        new PendingLine{appLevel(level), std::move(line)},
        [](gpointer data) { delete static_cast<PendingLine*>(data); });
  }
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

// Without a domain the tag is just the level, as in "[WARNING] text"; a null message leaves
// nothing after the bracket and space.
std::string glibLogLine(const char* domain, GLogLevelFlags level, const char* message) {
  std::string tag = domain != nullptr && *domain != '\0' ? std::string(domain) + "-" : "";
  return "[" + tag + levelWord(level) + "] " + (message != nullptr ? message : "");
}

void routeDiagnosticsToAppLogger() {
  // The stored thread doubles as the "installed" mark. GLib accepts a writer function only once
  // per process, so a second call must not get past this.
  if (mainThread != nullptr) return;
  // Set before the writer is installed, because the writer compares against it to choose between
  // recording directly and queueing.
  mainThread = g_thread_self();
  setDetachedErrorReporter([](const std::string& error) {
    appLogger.error("[Task] a background task failed: " + error);
  });
  g_log_set_writer_func(&writeToAppLogger, nullptr, nullptr);
}

}  // namespace app
