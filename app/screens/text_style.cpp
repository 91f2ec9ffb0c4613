/*
 * Turns a size, a weight and an optional colour into Pango attributes. Each call replaces the
 * label's whole attribute list, so leaving out the colour also removes one set earlier.
 */
#include "app/screens/text_style.h"

namespace app {

namespace {
guint16 channel(double value) {
  // Expects 0 to 1 and rounds: 0.5 gives 32767.5 + 0.5 = 32768.
  return static_cast<guint16>(value * 65535 + 0.5);
}
}  // namespace

void setTextStyle(Gtk::Label& label, double sizePx, Pango::Weight weight,
                  std::optional<Color> color) {
  Pango::AttrList attributes;
  auto size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(sizePx * PANGO_SCALE));
  attributes.insert(size);
  auto bold = Pango::Attribute::create_attr_weight(weight);
  attributes.insert(bold);
  if (color) {
    auto foreground =
        Pango::Attribute::create_attr_foreground(channel(color->r), channel(color->g), channel(color->b));
    attributes.insert(foreground);
    auto alpha = Pango::Attribute::create_attr_foreground_alpha(channel(color->a));
    attributes.insert(alpha);
  }
  label.set_attributes(attributes);
}

}  // namespace app
