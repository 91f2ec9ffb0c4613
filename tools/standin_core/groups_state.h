#pragma once
// What the Clash API reads and changes: the outbounds with each selector's
// current member, the proxy mode and the delay history of latency tests.
//
// A selector starts on its "default" member, else its first. An automatic
// (urltest) group always reports its first member as current: the stand-in
// relays everything directly, so nothing depends on the group's choice.
// Selections, the mode and histories survive a reload for the tags that are
// still there, as a real core keeps them in its cache file.
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/standin_core/config_check.h"

namespace standin_core {

class GroupsState {
 public:
  enum class Selection { kDone, kUnknownGroup, kNotASelector, kUnknownMember };

  void replaceOutbounds(std::vector<Outbound> outbounds);

  bool has(const std::string& tag) const { return find(tag) != nullptr; }
  bool isGroup(const std::string& tag) const;
  Selection select(const std::string& group, const std::string& member);

  // The Clash API's description: "type", "name", "udp", "history", and for
  // groups "now" and "all". Null for an unknown tag.
  nlohmann::json describe(const std::string& tag) const;
  // The member a group currently uses; "" for a tag that is not a group.
  std::string now(const std::string& tag) const;

  void recordDelay(const std::string& tag, int delayMs);

  const std::string& mode() const { return mode_; }
  static const std::vector<std::string>& modes();
  // Takes a mode of modes() in any letter case; false for others.
  bool setMode(const std::string& mode);

 private:
  struct DelayRecord {
    std::string time;  // ISO 8601
    int delay = 0;     // 0: the test failed
  };

  const Outbound* find(const std::string& tag) const;

  std::vector<Outbound> outbounds_;
  std::map<std::string, std::string> selected_;  // selector tag -> member
  std::map<std::string, std::deque<DelayRecord>> history_;
  std::string mode_ = "rule";
};

}  // namespace standin_core
