#include "app/screens/dash/purchase/buy_sheet_rows.h"

#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/models/money_format.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr char kMinus[] = "\u2212 ";
}  // namespace

Gtk::Label& sectionLabel(const Glib::ustring& text) {
  auto& label = *Gtk::make_managed<Gtk::Label>(text);
  label.set_xalign(0);
  label.set_margin_top(20);
  label.set_margin_bottom(10);
  setTextStyle(label, 14, Pango::WEIGHT_SEMIBOLD);
  label.show();
  return label;
}

Gtk::Widget& costRow(const Glib::ustring& label, std::int64_t fen, CostLine kind) {
  const ColorScheme& scheme = Theme::instance().scheme();
  auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto& name = *Gtk::make_managed<Gtk::Label>(label);
  name.set_xalign(0);
  name.set_ellipsize(Pango::ELLIPSIZE_END);
  const std::string money = formatPriceCny(fen);
  auto& amount = *Gtk::make_managed<Gtk::Label>(kind == CostLine::Deduction ? kMinus + money
                                                : kind == CostLine::Bonus   ? "+ " + money
                                                                            : money);
  amount.set_xalign(1);
  switch (kind) {
    case CostLine::Plain:
      setTextStyle(name, 14, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
      setTextStyle(amount, 14, Pango::WEIGHT_NORMAL, scheme.onSurface);
      break;
    case CostLine::Deduction:
    case CostLine::Bonus:
      setTextStyle(name, 14, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
      setTextStyle(amount, 14, Pango::WEIGHT_MEDIUM, kStatusGood);
      break;
    case CostLine::Total:
      setTextStyle(name, 15, Pango::WEIGHT_BOLD, scheme.onSurface);
      setTextStyle(amount, 18, Pango::WEIGHT_BOLD, scheme.primary);
      break;
  }
  row.pack_start(name, Gtk::PACK_EXPAND_WIDGET);
  row.pack_start(amount, Gtk::PACK_SHRINK);
  row.show_all();
  return row;
}

Gtk::Widget& costDivider() {
  auto& line = *Gtk::make_managed<Gtk::Box>();
  // A box without children has no height of its own, so the line is visible only through this 1 px
  // request.
  line.set_size_request(-1, 1);
  line.get_style_context()->add_class("oc-divider");
  line.show();
  return line;
}

void clearRows(Gtk::Box& box) {
  // The box holds the only reference to a managed child: removing frees it.
  for (Gtk::Widget* child : box.get_children()) box.remove(*child);
}

}  // namespace app
