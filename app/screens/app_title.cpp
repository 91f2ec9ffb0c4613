/*
 * Reads the display name from the configuration, with a built-in fallback.
 */
#include "app/screens/app_title.h"

#include "app/config/config.h"

namespace app {

std::string _appTitle() {
  return config("title").value_or("Orvane");
}

}  // namespace app
