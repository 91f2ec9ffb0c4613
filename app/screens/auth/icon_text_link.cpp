#include "app/screens/auth/icon_text_link.h"

#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr int kIconSize = 16;
constexpr int kIconGap = 6;
constexpr int kTextSize = 14;
// Room around the content, so the target is comfortably large to hit; none
// on the left, where the icon lines up with the form's fields.
constexpr int kPaddingEnd = 4, kPaddingY = 8;
}  // namespace

IconTextLink::IconTextLink(const std::string& icon, const Glib::ustring& text,
                           std::function<void()> onTap)
    : icon_(icon, kIconSize), label_(text), target_(content_, std::move(onTap)) {
  get_style_context()->add_class("oc-auth-link");
  setTextStyle(label_, kTextSize, Pango::WEIGHT_MEDIUM);
  label_.set_xalign(0);
  label_.set_line_wrap(true);
  label_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  content_.set_spacing(kIconGap);
  content_.set_margin_end(kPaddingEnd);
  content_.set_margin_top(kPaddingY);
  content_.set_margin_bottom(kPaddingY);
  content_.pack_start(icon_, Gtk::PACK_SHRINK);
  content_.pack_start(label_, Gtk::PACK_SHRINK);
  target_.setAccessibleName(text);
  // Left-aligned: only the icon and the text react, not the whole row.
  target_.set_halign(Gtk::ALIGN_START);
  pack_start(target_, Gtk::PACK_SHRINK);
  show_all_children();
}

}  // namespace app
