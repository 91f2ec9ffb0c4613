/*
 * Prints log lines to standard error, flushed at once, with whole seconds taken from the monotonic
 * clock so that changes of the system time don't shift them.
 */
#include "tools/standin_core/core_log.h"

#include <glib.h>

#include <cstdio>
#include <iostream>

namespace standin_core {

namespace {

const gint64 kStartedUs = g_get_monotonic_time();

}  // namespace

void printLogLine(std::string_view level, std::string_view text) {
  char seconds[16];
  std::snprintf(seconds, sizeof seconds, "[%04lld] ",
                static_cast<long long>((g_get_monotonic_time() - kStartedUs) / G_USEC_PER_SEC));
  std::cerr << level << seconds << text << std::endl;
}

}  // namespace standin_core
