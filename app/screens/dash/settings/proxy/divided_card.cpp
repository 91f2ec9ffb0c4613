#include "app/screens/dash/settings/proxy/divided_card.h"

namespace app {

AppCard& dividedCard(const std::vector<Gtk::Widget*>& rows, int dividerInset) {
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (index > 0) {
      auto* divider = Gtk::manage(new Gtk::Box());
      divider->get_style_context()->add_class("oc-divider");
      divider->set_size_request(-1, 1);
      divider->set_margin_start(dividerInset);
      column->pack_start(*divider, Gtk::PACK_SHRINK);
    }
    column->pack_start(*rows[index], Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::manage(new AppCard(*column, 0));
  card->set_margin_start(16);
  card->set_margin_end(16);
  return *card;
}

}  // namespace app
