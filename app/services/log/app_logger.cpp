#include "app/services/log/app_logger.h"

#include "app/platform/valid_utf8.h"
#include "app/services/log/buffered_output.h"
#include "app/services/log/console_format.h"
#include "app/services/log/redaction.h"

namespace app {

AppLogger appLogger;

void AppLogger::log(LogLevel level, std::string_view text) {
  // The ring is shown in GTK widgets and matched by UTF-8 patterns: texts
  // from the network become valid here, once. Credentials never get past
  // this point, whoever logged them.
  const std::string message = redactSecrets(validUtf8(text));
  BufferedOutput(*console_, LogBuffer::instance())
      .output(level, formatConsoleEvent(level, message));
}

}  // namespace app
