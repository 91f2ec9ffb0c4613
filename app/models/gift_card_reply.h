#pragma once
// What the user is told after redeeming a gift card: the success text built
// from the panel's answer (XBoard and XiaoV2Board word it differently) and
// the translation of the refusals the panels are known to send.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace app {

// XiaoV2Board and V2Board: one reward, `type` 1 balance (fen), 2 days,
// 3 traffic, 4 a reset, 5 a plan.
std::string _xiaoSuccessMessage(const nlohmann::json& data);
// XBoard: the parts of `data.rewards`, joined.
std::string _xboardSuccessMessage(const nlohmann::json& data);
// The translated text of a refusal the panels send word for word; none for
// any other message.
std::optional<std::string> knownGiftCardRefusal(const std::string& panelMessage);

// Fen as yuan without the sign: "5" for 500, "5.50" for 550.
std::string _fmtYuan(std::int64_t fen);

}  // namespace app
