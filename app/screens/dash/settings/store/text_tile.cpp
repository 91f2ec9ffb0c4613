#include "app/screens/dash/settings/store/text_tile.h"

#include "app/components/theme/theme.h"
#include "app/screens/text_style.h"

namespace app {

TextTile::TextTile(const std::string& text, std::function<void()> onTap)
    : ChoiceTile(Marking::Filled, 12, 12, 12, text, std::move(onTap)), label_(text) {
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  content().set_halign(Gtk::ALIGN_CENTER);
  content().pack_start(label_, Gtk::PACK_SHRINK);
  show_all_children();
  update(false);
}

void TextTile::update(bool selected) {
  selected_ = selected;
  setSelected(selected);
  const ColorScheme& scheme = Theme::instance().scheme();
  setTextStyle(label_, 15, Pango::WEIGHT_SEMIBOLD, selected ? scheme.onPrimary : scheme.onSurface);
}

}  // namespace app
