/*
 * Renders one BuildSettings value as C++ source text. writeSource emits it in a single pass: the
 * table of config entries, the key, the version, then a function that fills an
 * ImplementationSettings. Strings taken from the settings pass through cppLiteral, so a quote,
 * backslash or line break in a value cannot end the literal early.
 */
#include "tools/settings_codegen/source_writer.h"

#include <cstdio>
#include <sstream>

#include "tools/settings_codegen/implementation_defaults.h"

namespace settings_codegen {

std::string cppLiteral(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      // Always three octal digits, so a following digit cannot join the escape.
      char escape[5];
      // A line feed becomes \012; five chars hold the backslash, three digits and the terminator.
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\"";
}

std::string writeSource(const BuildSettings& settings) {
  std::ostringstream out;
  out << "// Written by settings_codegen from the build's settings file; edit that file instead.\n"
         "#include \"app/config/build_settings.h\"\n"
         "#include \"app/config/implementation_settings.h\"\n\n"
         "namespace app {\n"
         "namespace build_settings {\n"
         "namespace {\n\n"
      << "constexpr std::array<ConfigEntry, " << settings.storedConfig.size() << "> kEntries{{\n";
  // The array size written above comes from this same map, so it matches the rows.
  for (const auto& [key, stored] : settings.storedConfig) {
    out << "    {" << cppLiteral(key) << ", " << cppLiteral(stored) << "},\n";
  }
  out << "}};\n\n"
         "}  // namespace\n\n"
         "const std::array<std::uint8_t, 16> kObfuscationKey{";
  for (std::size_t i = 0; i < settings.obfuscationKey.size(); ++i) {
    // Without the cast the stream would print the byte as a character, not a number.
    out << (i ? ", " : "") << static_cast<unsigned>(settings.obfuscationKey[i]);
  }
  out << "};\n"
         "const std::span<const ConfigEntry> kConfigEntries{kEntries};\n"
      << "const std::string_view kVersion = " << cppLiteral(settings.version) << ";\n\n"
      << "}  // namespace build_settings\n\n"
         "const ImplementationSettings& implementationSettings() {\n"
         "  static const ImplementationSettings settings = [] {\n"
         "    ImplementationSettings s;\n"
         "    s.dohResolvers = {";
  for (std::size_t i = 0; i < settings.dohResolvers.size(); ++i) {
    out << (i ? ", " : "") << cppLiteral(settings.dohResolvers[i]);
  }
  out << "};\n";
  for (const ImplementationText& t : kImplementationTexts) {
    // at() throws if a path has no entry; readBuildSettings fills them all beforehand.
    out << "    s." << t.member << " = "
        << cppLiteral(settings.implementationTexts.at(std::string(t.path))) << ";\n";
  }
  out << "    return s;\n"
         "  }();\n"
         "  return settings;\n"
         "}\n\n"
         "}  // namespace app\n";
  return out.str();
}

}  // namespace settings_codegen
