#include "app/screens/text_style.h"

namespace app {

void setTextStyle(Gtk::Label& label, double sizePx, Pango::Weight weight) {
  Pango::AttrList attributes;
  auto size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(sizePx * PANGO_SCALE));
  attributes.insert(size);
  auto bold = Pango::Attribute::create_attr_weight(weight);
  attributes.insert(bold);
  label.set_attributes(attributes);
}

}  // namespace app
