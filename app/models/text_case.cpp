#include "app/models/text_case.h"

#include <glib.h>

namespace app {

std::string lowerCased(std::string_view text) {
  gchar* lowered = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

}  // namespace app
