#pragma once
// A card of rows separated by thin dividers: the lists of the proxy
// settings pages.
#include <gtkmm.h>

#include <vector>

#include "app/components/kit/app_card.h"

namespace app {

// `rows` are managed widgets; each divider starts `dividerInset` from the
// card's left edge (under the text, past a row's icon).
AppCard& dividedCard(const std::vector<Gtk::Widget*>& rows, int dividerInset);

}  // namespace app
