#pragma once
// The colours of the order states, the rows of the order page (a label at
// the left, a value at the right) and the card surface the pages share.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/theme/color.h"
#include "app/models/order_record.h"

namespace app {

Color toneColor(OrderTone tone);

// A managed row, shown. With `onTap` the value copies on a tap and shows a
// copy symbol.
Gtk::Widget& infoRow(const std::string& label, const std::string& value,
                     std::function<void()> onTap = nullptr);
// `child` on a managed card, shown.
Gtk::Widget& storeCard(Gtk::Widget& child, int insets = 16);

}  // namespace app
