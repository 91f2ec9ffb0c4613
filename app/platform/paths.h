#pragma once
// Where the application keeps its per-user files, and where its modules lie.
#include <string>
#include <string_view>

namespace app {

// Program name, GApplication id and the name of the per-user folders.
inline constexpr std::string_view kApplicationId = "app.pemtra.app.qiv";

// $XDG_DATA_HOME/<application id>: the core program, its configuration and
// cache, the rule sets and the preferences. Created (mode 0700: it holds
// configuration with credentials in it) when missing.
std::string supportDirectory();

// `fileName` in the folder of the library (or program) this code is linked
// into: the bundle's lib folder, where the modules opened on first use lie.
std::string besideAppLibrary(std::string_view fileName);

}  // namespace app
