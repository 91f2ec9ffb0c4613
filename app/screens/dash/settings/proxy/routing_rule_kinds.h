#pragma once
// What the routing pages show for a rule's kind and action.
#include <optional>
#include <string>
#include <vector>

#include "app/components/theme/color.h"

namespace app {

// The kinds the editor offers, in order, and `current` appended when it is
// none of them (a stored rule of another kind keeps its own).
std::vector<std::string> offeredRuleKinds(const std::string& current = {});
// The Material symbol of a kind.
std::string ruleKindIcon(const std::string& kind);
// The translated kind and action labels.
std::string ruleKindLabel(const std::string& kind);
std::string ruleActionLabel(const std::string& outbound);
// The value input's hint for a kind.
std::string ruleValueHint(const std::string& kind);
// The actions in the order of the action control.
const std::vector<std::string>& ruleActions();
// The action's colour; none for the theme's primary.
std::optional<Color> ruleActionColor(const std::string& outbound);

}  // namespace app
