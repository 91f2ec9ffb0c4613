#pragma once
// The buy sheet: choose a period and a coupon, create the order (unpaid
// orders cancelled first), choose a payment method and pay.
#include <gtkmm.h>

#include <cstdint>
#include <string>

#include "app/models/plan_data.h"
#include "app/runtime/task.h"

namespace app {

// Opens the sheet over the view holding `context` for `plan`, starting on
// `periodKey` at `price` fen. `showResetPrice`: a traffic reset (the
// subscription card's reset action). Completes when the sheet has closed.
Task<void> showBuySheet(Gtk::Widget& context, PlanData plan, std::int64_t price,
                        std::string periodKey, bool showResetPrice = false);

}  // namespace app
