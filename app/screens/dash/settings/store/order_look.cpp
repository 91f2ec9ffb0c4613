#include "app/screens/dash/settings/store/order_look.h"

#include "app/components/kit/app_card.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/screens/text_style.h"

namespace app {

Color toneColor(OrderTone tone) {
  switch (tone) {
    case OrderTone::Pending:
      return kStatusFair;
    case OrderTone::Primary:
      return Theme::instance().scheme().primary;
    case OrderTone::Blue:
      return Color::fromArgb(0xFF2196F3);
    case OrderTone::Green:
      return kStatusGood;
    case OrderTone::Purple:
      return Color::fromArgb(0xFF9C27B0);
    case OrderTone::Grey:
      break;
  }
  return Color::fromArgb(0xFF9E9E9E);
}

Gtk::Widget& infoRow(const std::string& label, const std::string& value,
                     std::function<void()> onTap) {
  const ColorScheme& scheme = Theme::instance().scheme();
  auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto& name = *Gtk::make_managed<Gtk::Label>(label);
  name.set_xalign(0);
  setTextStyle(name, 14, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
  row.pack_start(name, Gtk::PACK_SHRINK);
  auto& shown = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto& text = *Gtk::make_managed<Gtk::Label>(value);
  text.set_xalign(1);
  text.set_ellipsize(Pango::ELLIPSIZE_END);
  setTextStyle(text, 14, Pango::WEIGHT_MEDIUM, scheme.onSurface);
  shown.pack_start(text, Gtk::PACK_EXPAND_WIDGET);
  if (onTap) {
    shown.pack_start(*Gtk::make_managed<Icon>("content_copy", 16, scheme.onSurfaceVariant),
                     Gtk::PACK_SHRINK);
    auto& tap = *Gtk::make_managed<Pressable>(shown, std::move(onTap));
    tap.setAccessibleName(label);
    row.pack_end(tap, Gtk::PACK_EXPAND_WIDGET);
  } else {
    row.pack_end(shown, Gtk::PACK_EXPAND_WIDGET);
  }
  row.set_margin_top(6);
  row.set_margin_bottom(6);
  row.show_all();
  return row;
}

Gtk::Widget& storeCard(Gtk::Widget& child, int insets) {
  auto& card = *Gtk::make_managed<AppCard>(child, insets);
  card.show_all();
  return card;
}

}  // namespace app
