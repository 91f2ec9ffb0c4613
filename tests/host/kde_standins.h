#pragma once
// Stand-in kwriteconfig6 and kreadconfig6 for tests: kioslaverc's
// [Proxy Settings] kept as one file per key in `store`, and each write noted
// in `log` as "key=value" ("key=--delete" for a deletion).
#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace testing_support {

inline void writeStandin(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  g_chmod(path.c_str(), 0755);
}

// Arguments, as the plug-in passes them: --file F --group G --key K (VALUE | --delete).
inline void installKdeStandins(const std::string& bin, const std::string& store, const std::string& log) {
  g_mkdir_with_parents(store.c_str(), 0700);
  writeStandin(bin + "/kwriteconfig6",
               "#!/bin/sh\nprintf '%s=%s\\n' \"$6\" \"$7\" >> '" + log + "'\n"
               "if [ \"$7\" = --delete ]; then rm -f '" + store + "'/\"$6\"; "
               "else printf '%s' \"$7\" > '" + store + "'/\"$6\"; fi\n");
  writeStandin(bin + "/kreadconfig6",
               "#!/bin/sh\n[ -f '" + store + "'/\"$6\" ] && cat '" + store + "'/\"$6\"\necho\n");
}

inline std::map<std::string, std::string> kdeStore(const std::string& store) {
  std::map<std::string, std::string> values;
  g_autoptr(GDir) dir = g_dir_open(store.c_str(), 0, nullptr);
  while (const char* name = dir ? g_dir_read_name(dir) : nullptr) {
    std::ifstream in(store + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    values[name] = text.str();
  }
  return values;
}

}  // namespace testing_support
