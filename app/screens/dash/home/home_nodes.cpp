// The node card and the node picker sheet it opens.
#include "app/components/shell/sheet_layer.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/node_selector_card.h"
#include "app/screens/dash/home/node_selector_sheet.h"

namespace app {

Gtk::Widget* HomePageState::_buildNodeSelector(double s) {
  return Gtk::manage(new NodeSelectorCard(*this, s));
}

Task<void> HomePageState::_showNodeSelector() {
  if (engine_.groupMembers().empty()) co_return;
  const auto alive = lifetime_.guard();
  auto build = [this](SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NodeSelectorSheet>(*this, handle);
  };
  Task<std::optional<std::string>> picking = showAppBottomSheet<std::string>(page_, build);
  const std::optional<std::string> tag = co_await picking;
  if (!alive || !tag) co_return;
  Task<void> selecting = engine_.selectNode(*tag);
  co_await selecting;
}

}  // namespace app
