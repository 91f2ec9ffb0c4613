#include "app/services/log/app_logger.h"

#include <glib.h>

#include "app/services/log/buffered_output.h"
#include "app/services/log/console_format.h"

namespace app {
namespace {

// Texts from the network (subscriptions, panel answers) may carry broken
// UTF-8; the ring is shown in GTK widgets and matched by UTF-8 patterns, so
// bad bytes become U+FFFD here, once.
std::string validUtf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::string(text);
  }
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

}  // namespace

AppLogger appLogger;

void AppLogger::log(LogLevel level, std::string_view text) {
  const std::string message = validUtf8(text);
  BufferedOutput(*console_, LogBuffer::instance())
      .output(level, formatConsoleEvent(level, message));
}

}  // namespace app
