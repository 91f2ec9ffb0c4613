#pragma once
// One candidate the application picker offers for a process or package
// routing rule.
#include <optional>
#include <string>

namespace app {

struct PickableEntry {
  std::string label;                // shown in bold
  std::string packageName;          // the value that goes into the rule
  std::optional<std::string> icon;  // image bytes

  bool operator==(const PickableEntry&) const = default;
};

}  // namespace app
