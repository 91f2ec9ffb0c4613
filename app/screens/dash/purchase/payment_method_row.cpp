/*
 * Builds one tappable payment row and recolours it as the choice moves. The constructor lays out
 * symbol, texts and radio mark once in the base tile's content box, then calls update(false), so a
 * new row starts unchosen. The tap callback goes to the base tile, and nothing here changes the
 * look on a tap; that takes a call to update().
 */
#include "app/screens/dash/purchase/payment_method_row.h"

#include "app/components/theme/theme.h"
#include "app/models/money_format.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr double kRadius = 12;
constexpr int kPaddingX = 14, kPaddingY = 11;
}  // namespace

PaymentMethodRow::PaymentMethodRow(const PaymentData& method, std::int64_t fee,
                                   std::function<void()> onTap)
    : ChoiceTile(Marking::Outlined, kRadius, kPaddingX, kPaddingY, method.name, std::move(onTap)),
      symbol_("payment", 22),
      radio_("radio_button_unchecked", 20) {
  Gtk::Box& row = content();
  row.set_spacing(12);

  name_.set_text(method.name);
  name_.set_xalign(0);
  name_.set_ellipsize(Pango::ELLIPSIZE_END);
  texts_.set_valign(Gtk::ALIGN_CENTER);
  texts_.pack_start(name_, Gtk::PACK_SHRINK);
  // A fee of 0 or less adds no second line: fee_ is never packed and the name stands alone. From 1
  // fen up it shows.
  if (fee >= 1) {
    fee_.set_text(tr("purchase.fee_amount", formatPriceCny(fee)));
    fee_.set_xalign(0);
    fee_.set_margin_top(2);
    fee_.get_style_context()->add_class("oc-muted");
    setTextStyle(fee_, 12);
    texts_.pack_start(fee_, Gtk::PACK_SHRINK);
  }
  row.pack_start(symbol_, Gtk::PACK_SHRINK);
  // The texts take the spare width, which keeps the radio mark at the far end.
  row.pack_start(texts_, Gtk::PACK_EXPAND_WIDGET);
  row.pack_start(radio_, Gtk::PACK_SHRINK);
  show_all_children();
  update(false);
}

void PaymentMethodRow::update(bool selected) {
  setSelected(selected);
  const ColorScheme& scheme = Theme::instance().scheme();
  symbol_.setColor(selected ? scheme.primary : scheme.onSurfaceVariant);
  radio_.setName(selected ? "radio_button_checked" : "radio_button_unchecked");
  radio_.setColor(selected ? scheme.primary : scheme.outline);
  setTextStyle(name_, 15, selected ? Pango::WEIGHT_SEMIBOLD : Pango::WEIGHT_NORMAL,
               scheme.onSurface);
}

}  // namespace app
