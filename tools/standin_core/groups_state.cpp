#include "tools/standin_core/groups_state.h"

#include <glib.h>

#include <algorithm>

#include "tools/standin_core/outbound_kinds.h"

namespace standin_core {

namespace {

// As many results as a Clash core keeps per outbound.
constexpr std::size_t kHistoryLength = 10;

bool hasMember(const Outbound& group, const std::string& member) {
  return std::find(group.members.begin(), group.members.end(), member) != group.members.end();
}

std::string nowInIso8601() {
  GDateTime* now = g_date_time_new_now_local();
  gchar* text = g_date_time_format_iso8601(now);
  std::string result = text;
  g_free(text);
  g_date_time_unref(now);
  return result;
}

}  // namespace

void GroupsState::replaceOutbounds(std::vector<Outbound> outbounds) {
  outbounds_ = std::move(outbounds);
  // Built afresh so that vanished selectors drop out. If "b" was chosen and the new members are b
  // and c, "b" stays; if they are a and c, the default applies, or else "a".
  std::map<std::string, std::string> selected;
  for (const Outbound& outbound : outbounds_) {
    if (outbound.type != "selector") continue;
    const auto kept = selected_.find(outbound.tag);
    if (kept != selected_.end() && hasMember(outbound, kept->second)) {
      selected.insert(*kept);
    } else {
      // front() relies on the configuration check having refused groups without members.
      selected[outbound.tag] =
          outbound.defaultMember.empty() ? outbound.members.front() : outbound.defaultMember;
    }
  }
  selected_ = std::move(selected);
  std::erase_if(history_, [this](const auto& entry) { return !has(entry.first); });
}

const Outbound* GroupsState::find(const std::string& tag) const {
  const auto it = std::find_if(outbounds_.begin(), outbounds_.end(),
                               [&](const Outbound& outbound) { return outbound.tag == tag; });
  return it == outbounds_.end() ? nullptr : &*it;
}

bool GroupsState::isGroup(const std::string& tag) const {
  const Outbound* outbound = find(tag);
  return outbound != nullptr && !outbound->members.empty();
}

// A refused request changes nothing; the result tells which of the three tests failed.
GroupsState::Selection GroupsState::select(const std::string& group, const std::string& member) {
  const Outbound* outbound = find(group);
  if (outbound == nullptr) return Selection::kUnknownGroup;
  if (outbound->type != "selector") return Selection::kNotASelector;
  if (!hasMember(*outbound, member)) return Selection::kUnknownMember;
  selected_[group] = member;
  return Selection::kDone;
}

std::string GroupsState::now(const std::string& tag) const {
  if (const auto selected = selected_.find(tag); selected != selected_.end()) {
    return selected->second;
  }
  // Groups other than selectors have no entry in selected_ and report their first member; an
  // outbound that isn't a group gives an empty text.
  return isGroup(tag) ? find(tag)->members.front() : "";
}

nlohmann::json GroupsState::describe(const std::string& tag) const {
  const Outbound* outbound = find(tag);
  // An unknown tag gives JSON null rather than an object.
  if (outbound == nullptr) return nullptr;
  nlohmann::json history = nlohmann::json::array();
  if (const auto records = history_.find(tag); records != history_.end()) {
    for (const DelayRecord& record : records->second) {
      history.push_back({{"time", record.time}, {"delay", record.delay}});
    }
  }
  // A type without a known kind is shown under its name from the document.
  const OutboundKind* kind = findOutboundKind(outbound->type);
  nlohmann::json description = {{"type", kind ? std::string(kind->clashName) : outbound->type},
                                {"name", outbound->tag},
                                {"udp", outbound->type != "block"},
                                {"history", std::move(history)}};
  if (!outbound->members.empty()) {
    description["now"] = now(tag);
    description["all"] = outbound->members;
  }
  return description;
}

void GroupsState::recordDelay(const std::string& tag, int delayMs) {
  if (!has(tag)) return;
  std::deque<DelayRecord>& records = history_[tag];
  records.push_back({nowInIso8601(), delayMs});
  // At most one record is added per call, so dropping one suffices: the eleventh result pushes out
  // the oldest.
  if (records.size() > kHistoryLength) records.pop_front();
}

const std::vector<std::string>& GroupsState::modes() {
  // A real core may offer more modes than these two; STANDIN_CORE_MODES
  // (comma-separated) lets a test give it its own list.
  static const std::vector<std::string> kModes = [] {
    const char* listed = g_getenv("STANDIN_CORE_MODES");
    if (listed == nullptr || *listed == '\0') return std::vector<std::string>{"rule", "global"};
    std::vector<std::string> modes;
    gchar** parts = g_strsplit(listed, ",", -1);
    for (gchar** part = parts; *part != nullptr; ++part) {
      if (**part != '\0') modes.emplace_back(*part);
    }
    g_strfreev(parts);
    return modes;
  }();
  return kModes;
}

bool GroupsState::setMode(const std::string& mode) {
  for (const std::string& known : modes()) {
    // Case is ignored, but the listed spelling is stored: "Global" sets "global". An unknown mode
    // leaves the current one in place.
    if (g_ascii_strcasecmp(known.c_str(), mode.c_str()) == 0) {
      mode_ = known;
      return true;
    }
  }
  return false;
}

}  // namespace standin_core
