#pragma once
// The C++ source that defines the tables of app/config/build_settings.h and
// app::implementationSettings() for one build.
#include <string>
#include <string_view>

#include "tools/settings_codegen/build_settings_file.h"

namespace settings_codegen {

std::string writeSource(const BuildSettings& settings);

// A C++ string literal holding exactly these bytes.
std::string cppLiteral(std::string_view bytes);

}  // namespace settings_codegen
