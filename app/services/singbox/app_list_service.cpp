/*
 * Turns two sources into lists of pickable entries: the output of "ps" and the answer of a native
 * channel. The two fetch methods do the waiting and turn failures into an empty list, while the
 * parsing sits in two functions that take plain data and can be run without a process or a
 * channel.
 */
#include "app/services/singbox/app_list_service.h"

#include <glib.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/platform/base64.h"
#include "app/platform/command.h"
#include "app/services/native_channel.h"

namespace app {
namespace {

std::string lowerCased(const std::string& text) {
  // GLib lowercases by Unicode rules, not only ASCII, and returns a new string that has to be
  // freed with g_free.
  gchar* lowered = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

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

}  // namespace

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
    auto listing = runCommand({"ps", "-eo", "comm="});
    const CommandResult result = co_await listing;
    // Any other exit code falls through to the empty list below, just like an exception.
    if (result.exitCode == 0) co_return _processEntries(result.standardOutput);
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
