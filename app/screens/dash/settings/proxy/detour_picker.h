#pragma once
// The sheet listing the detour candidates, the current one ticked.
#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "app/runtime/task.h"

namespace app {

// The candidate tapped; none when the sheet is closed otherwise.
Task<std::optional<std::string>> showDetourPicker(Gtk::Widget& context,
                                                  std::vector<std::string> candidates,
                                                  std::string current);

}  // namespace app
