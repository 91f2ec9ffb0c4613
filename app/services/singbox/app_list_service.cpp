#include "app/services/singbox/app_list_service.h"

#include <glib.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/models/json_read.h"
#include "app/models/text_case.h"
#include "app/models/text_trim.h"
#include "app/platform/base64.h"
#include "app/platform/command.h"
#include "app/services/native_channel.h"

namespace app {
namespace {

std::optional<std::string> iconOf(const nlohmann::json& app) {
  const nlohmann::json* icon = memberOf(app, "icon");
  if (icon == nullptr || !icon->is_string() || icon->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  // Bad Base64 costs the entry only its icon; the application itself stays in the list.
  try {
    return base64Decode(icon->get_ref<const std::string&>());
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

// The kernel keeps at most this many bytes of a command name.
constexpr std::size_t kCommandNameLimit = 15;

std::string baseName(std::string_view path) {
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The executable and the first argument of process `pid`, as far as this
// user may read them.
std::vector<std::string> executableNames(const std::string& pid) {
  std::vector<std::string> names;
  const std::string proc = "/proc/" + pid;
  if (gchar* target = g_file_read_link((proc + "/exe").c_str(), nullptr)) {
    names.emplace_back(target);
    g_free(target);
  }
  gchar* cmdline = nullptr;
  gsize length = 0;
  if (g_file_get_contents((proc + "/cmdline").c_str(), &cmdline, &length, nullptr)) {
    names.emplace_back(cmdline);  // up to the first NUL: the first argument
    g_free(cmdline);
  }
  return names;
}

}  // namespace

std::string AppListService::_fullProcessName(std::string_view comm,
                                             const std::vector<std::string>& candidates) {
  if (comm.size() < kCommandNameLimit) return std::string(comm);
  for (const std::string& candidate : candidates) {
    std::string name = baseName(candidate);
    if (name.size() > comm.size() && name.starts_with(comm)) return name;
  }
  return std::string(comm);
}

std::vector<PickableEntry> AppListService::_processEntries(std::string_view psOutput) {
  std::set<std::string> names;
  std::size_t start = 0;
  // The last line needs no line break at its end: find gives npos there and min turns it into the
  // size. For "bash\n" the loop runs once more at start 5 on an empty line, which is skipped, and
  // then ends with start 6.
  while (start <= psOutput.size()) {
    const std::size_t end = std::min(psOutput.find('\n', start), psOutput.size());
    const std::string_view line = trimmed(psOutput.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '(') continue;
    // Only the part after the last slash is kept: "/usr/bin/foo" gives "foo". A line that ends in
    // a slash leaves an empty name and is dropped.
    const std::size_t slash = line.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? line : line.substr(slash + 1);
    if (!name.empty()) names.emplace(name);
  }

  // The lowercase key is computed once per name rather than in every comparison. The set delivers
  // names in byte order and the stable sort keeps that order for equal keys, so "Bash", "Xorg",
  // "bash" become "Bash", "bash", "Xorg".
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const std::string& name : names) keyed.emplace_back(lowerCased(name), name);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PickableEntry> entries;
  for (auto& [key, name] : keyed) entries.push_back(PickableEntry{name, name, std::nullopt});
  return entries;
}

std::vector<PickableEntry> AppListService::_installedAppEntries(const nlohmann::json& answer) {
  std::vector<PickableEntry> entries;
  if (!answer.is_array()) return entries;
  for (const nlohmann::json& app : answer) {
    if (!app.is_object()) continue;
    // The package name is the one member an entry must have; without an application name it also
    // serves as the shown name.
    const std::string packageName(trimmed(textOf(app, "packageName")));
    if (packageName.empty()) continue;
    const std::string appName(trimmed(textOf(app, "appName")));
    entries.push_back(
        PickableEntry{appName.empty() ? packageName : appName, packageName, iconOf(app)});
  }
  return entries;
}

Task<std::vector<PickableEntry>> AppListService::fetchRunningProcesses() {
  try {
    auto listing = runCommand({"ps", "-eo", "pid=,comm="});
    const CommandResult result = co_await listing;
    if (result.exitCode == 0) {
      // Each line is the process id and the command name; the name may hold
      // spaces, and a short one is already whole.
      std::string names;
      std::size_t start = 0;
      const std::string& output = result.standardOutput;
      while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string_view line = trimmed(std::string_view(output).substr(start, end - start));
        start = end + 1;
        const std::size_t gap = line.find(' ');
        if (gap == std::string_view::npos) continue;
        const std::string pid(line.substr(0, gap));
        const std::string_view comm = trimmed(line.substr(gap + 1));
        names += comm.size() < kCommandNameLimit
                     ? std::string(comm)
                     : _fullProcessName(comm, executableNames(pid));
        names += '\n';
      }
      co_return _processEntries(names);
    }
  } catch (const std::exception&) {
    // No "ps" on this system: the picker shows its empty state.
  }
  co_return std::vector<PickableEntry>{};
}

Task<std::vector<PickableEntry>> AppListService::fetchInstalledApps() {
  try {
    auto call = NativeChannel(kChannel).invokeMethod(kInstalledAppsMethod);
    const nlohmann::json answer = co_await call;
    co_return _installedAppEntries(answer);
  } catch (const std::exception&) {
    // The normal case on this desktop: nothing answers the channel.
  }
  co_return std::vector<PickableEntry>{};
}

}  // namespace app
