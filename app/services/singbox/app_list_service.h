#pragma once
// Candidates for process and package routing rules: the programs running
// now, and the installed applications as the native side reports them.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/models/pickable_entry.h"
#include "app/runtime/task.h"

namespace app {

class AppListService {
 public:
  static constexpr const char* kChannel = "orvane/singbox";
  static constexpr const char* kInstalledAppsMethod = "getInstalledApps";

  // The names of the running programs, one entry each, sorted without
  // regard to case: the executable's base name, as the core matches a
  // process rule, where the kernel's command name is cut short. Empty when
  // "ps" fails; never raises.
  static Task<std::vector<PickableEntry>> fetchRunningProcesses();
  // The native side's installed applications in its order; empty when the
  // call fails (always on this desktop: nothing answers the channel).
  static Task<std::vector<PickableEntry>> fetchInstalledApps();

  // Entries from the output of "ps -eo comm=": kernel threads ("(…)") and
  // blank lines skipped, directories dropped, duplicates collapsed.
  static std::vector<PickableEntry> _processEntries(std::string_view psOutput);
  // The program name for a process whose kernel command name is `comm`
  // (cut to 15 bytes by the kernel): the first of `candidates` (base names
  // or paths of its executable and its first argument) that the cut name
  // begins, else `comm` itself.
  static std::string _fullProcessName(std::string_view comm,
                                      const std::vector<std::string>& candidates);
  // Entries from the channel's answer: a list of maps with "packageName",
  // "appName" and an optional Base64 "icon".
  static std::vector<PickableEntry> _installedAppEntries(const nlohmann::json& answer);
};

}  // namespace app
