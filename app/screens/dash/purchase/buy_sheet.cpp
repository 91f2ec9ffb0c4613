#include "app/screens/dash/purchase/buy_sheet.h"

#include <any>
#include <memory>
#include <utility>

#include "app/components/shell/sheet_layer.h"
#include "app/screens/dash/purchase/buy_sheet_view.h"

namespace app {

Task<void> showBuySheet(Gtk::Widget& context, HttpClient panel, PlanData plan, std::int64_t price,
                        std::string periodKey, bool showResetPrice) {
  SheetBuilder build = [panel = std::move(panel), plan = std::move(plan), price, periodKey = std::move(periodKey),
                        showResetPrice](SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<BuySheet>(panel, BuySheetState(plan, periodKey, price, showResetPrice),
                                      handle);
  };
  Task<std::any> shown = Shell::of(context).sheets().show(std::move(build));
  co_await shown;
}

}  // namespace app
