#pragma once
// The service's display name, as the window, the desktop and the sign-in
// screen show it.
#include <string>

namespace app {

// config "title", or "Orvane" when the build leaves it out.
std::string _appTitle();

}  // namespace app
