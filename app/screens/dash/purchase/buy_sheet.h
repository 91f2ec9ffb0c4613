#pragma once
// The buy sheet: choose a period and a coupon, create the order (unpaid
// orders cancelled first), choose a payment method and pay.
#include <gtkmm.h>

#include <cstdint>
#include <string>

#include "app/models/plan_data.h"
#include "app/runtime/task.h"
#include "app/services/http/http_client.h"

namespace app {

// Opens the sheet over the view holding `context` for `plan`, starting on
// `periodKey` at `price` fen; it orders and pays through `panel`.
// `showResetPrice`: a traffic reset (the subscription card's reset action).
// Completes when the sheet has closed.
Task<void> showBuySheet(Gtk::Widget& context, HttpClient panel, PlanData plan, std::int64_t price,
                        std::string periodKey, bool showResetPrice = false);

}  // namespace app
