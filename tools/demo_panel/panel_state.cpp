/*
 * Finds accounts and plans by scanning the state's vectors, with null for no match. The pointers
 * lead into those vectors, so changes reach the state itself, but adding an element may move the
 * storage and invalidate them.
 */
#include "tools/demo_panel/panel_state.h"

#include <algorithm>

namespace demo_panel {

Account* PanelState::findAccount(int id) {
  const auto account =
      std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.id == id; });
  return account == accounts.end() ? nullptr : &*account;
}

Account* PanelState::findAccountByEmail(const std::string& email) {
  const auto account = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account& a) { return a.email == email; });
  return account == accounts.end() ? nullptr : &*account;
}

const Plan* PanelState::findPlan(int id) const {
  const auto plan =
      std::find_if(plans.begin(), plans.end(), [&](const Plan& p) { return p.id == id; });
  return plan == plans.end() ? nullptr : &*plan;
}

}  // namespace demo_panel
