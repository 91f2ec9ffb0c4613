#pragma once
// Candidates for process and package routing rules: the programs running
// now, and the installed applications as the native side reports them.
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

  // The command names of the running processes, one entry each, sorted
  // without regard to case. Empty when "ps" fails; never raises.
  static Task<std::vector<PickableEntry>> fetchRunningProcesses();
  // The native side's installed applications in its order; empty when the
  // call fails (always on this desktop: nothing answers the channel).
  static Task<std::vector<PickableEntry>> fetchInstalledApps();

  // Entries from the output of "ps -eo comm=": kernel threads ("(…)") and
  // blank lines skipped, directories dropped, duplicates collapsed.
  static std::vector<PickableEntry> _processEntries(std::string_view psOutput);
  // Entries from the channel's answer: a list of maps with "packageName",
  // "appName" and an optional Base64 "icon".
  static std::vector<PickableEntry> _installedAppEntries(const nlohmann::json& answer);
};

}  // namespace app
