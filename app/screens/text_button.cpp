#include "app/screens/text_button.h"

#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr int kPaddingX = 8, kPaddingY = 6;
}  // namespace

TextButton::TextButton(const Glib::ustring& text, const char* colorClass, double textSize,
                       std::function<void()> onTap)
    : label_(text), target_(label_, std::move(onTap)) {
  setTextStyle(label_, textSize, Pango::WEIGHT_MEDIUM);
  label_.get_style_context()->add_class(colorClass);
  label_.set_margin_start(kPaddingX);
  label_.set_margin_end(kPaddingX);
  label_.set_margin_top(kPaddingY);
  label_.set_margin_bottom(kPaddingY);
  target_.setAccessibleName(text);
  target_.set_halign(Gtk::ALIGN_CENTER);
  target_.set_valign(Gtk::ALIGN_CENTER);
  pack_start(target_, Gtk::PACK_SHRINK);
  show_all_children();
}

}  // namespace app
