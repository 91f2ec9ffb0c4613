/*
 * Builds a chip with a period's label above its price and restyles both when the choice changes.
 * The texts are set once in the constructor; update() passes the flag to the base tile and picks
 * text colours to match, so it has to run again after a theme change.
 */
#include "app/screens/dash/purchase/period_chip.h"

#include "app/components/theme/theme.h"
#include "app/models/money_format.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr double kRadius = 12;
constexpr int kPaddingX = 8, kPaddingY = 10;
}  // namespace

PeriodChip::PeriodChip(const PeriodOption& period, std::function<void()> onTap)
    : ChoiceTile(Marking::Filled, kRadius, kPaddingX, kPaddingY, period.label, std::move(onTap)) {
  Gtk::Box& column = content();
  column.set_orientation(Gtk::ORIENTATION_VERTICAL);
  column.set_spacing(4);
  label_.set_text(period.label);
  price_.set_text(formatPriceCny(period.price));
  // The ellipsis lets a long text give way in a narrow chip.
  for (Gtk::Label* text : {&label_, &price_}) {
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    column.pack_start(*text, Gtk::PACK_SHRINK);
  }
  show_all_children();
  update(false);
}

void PeriodChip::update(bool selected) {
  setSelected(selected);
  const ColorScheme& scheme = Theme::instance().scheme();
  setTextStyle(label_, 13, Pango::WEIGHT_NORMAL,
               selected ? scheme.onPrimary : scheme.onSurfaceVariant);
  setTextStyle(price_, 16, Pango::WEIGHT_BOLD, selected ? scheme.onPrimary : scheme.onSurface);
}

}  // namespace app
