#pragma once
// The lines both steps of the buy sheet are made of: section labels, and
// the cost breakdowns' rows (a label at the left and an amount in the short
// money form at the right) and dividers.
#include <gtkmm.h>

#include <cstdint>

namespace app {

enum class CostLine {
  Plain,
  Deduction,  // green, after "− " (U+2212)
  Bonus,      // green, after "+ "
  Total,      // bold
};

// A managed section label, shown.
Gtk::Label& sectionLabel(const Glib::ustring& text);
// A managed row, shown.
Gtk::Widget& costRow(const Glib::ustring& label, std::int64_t fen, CostLine kind = CostLine::Plain);
// A managed hairline, shown.
Gtk::Widget& costDivider();
// Removes (and so frees) the managed rows of `box`.
void clearRows(Gtk::Box& box);

}  // namespace app
