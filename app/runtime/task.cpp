/*
 * Holds the one process-wide handler for errors of detached tasks, a GLib warning until another is
 * set. An exception arrives as a pointer and is rethrown here to read its text.
 */
#include "app/runtime/task.h"

#include <glib.h>

#include <stdexcept>

namespace app {

namespace {
DetachedErrorReporter& reporter() {
  static DetachedErrorReporter r = [](const std::string& text) {
    g_warning("unhandled error in a detached task: %s", text.c_str());
  };
  return r;
}
}  // namespace

void setDetachedErrorReporter(DetachedErrorReporter r) { reporter() = std::move(r); }

void reportDetachedError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    reporter()(e.what());
  } catch (...) {
    reporter()("unknown error");
  }
}

}  // namespace app
