/*
 * Paints wrapped text cut to a line limit, sizing itself with the same layout it draws. GTK asks
 * for a width, then for the height at that width, and on_draw lays the text out again at the
 * allocated width. Nothing is cached between these calls, so measuring and painting agree because
 * both go through layoutFor.
 */
#include "app/components/shell/clamped_text.h"

#include <glib.h>

#include <algorithm>

namespace app {

namespace {

constexpr const char* kEllipsis = "\u2026";
constexpr int kNarrowest = 40;

// Tests ASCII whitespace only, so bytes of multi-byte UTF-8 characters are never stripped.
void dropTrailingSpace(std::string& text) {
  while (!text.empty() && g_ascii_isspace(text.back())) text.pop_back();
}

}  // namespace

ClampedText::ClampedText(std::string text, int maxLines, double lineHeight)
    : text_(std::move(text)), maxLines_(maxLines), lineHeight_(lineHeight) {
  set_has_window(false);
}

Glib::RefPtr<Pango::Layout> ClampedText::freshLayout(int width) const {
  // The font comes from the style (the stylesheet sets size and weight).
  // Measuring is const for GTK, making a layout is not for gtkmm.
  auto layout = const_cast<ClampedText*>(this)->create_pango_layout("");
  PangoAttrList* attributes = pango_attr_list_new();
  // The list takes over the attribute and the layout keeps its own reference to the list, hence
  // the single unref.
  pango_attr_list_insert(attributes, pango_attr_line_height_new(lineHeight_));
  pango_layout_set_attributes(layout->gobj(), attributes);
  pango_attr_list_unref(attributes);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  layout->set_width(width > 0 ? width * PANGO_SCALE : -1);
  return layout;
}

Glib::RefPtr<Pango::Layout> ClampedText::layoutFor(int width) const {
  auto layout = freshLayout(width);
  layout->set_text(text_);
  if (layout->get_line_count() <= maxLines_) return layout;
  // Keep what the allowed lines hold, then give up characters at the end
  // until the ellipsis fits on the last of them.
  auto last = layout->get_line(maxLines_ - 1);
  // Both numbers are byte offsets, as substr needs. With two lines allowed, "ab\ncd\nef" has its
  // last line at 3, length 2, which keeps "ab\ncd".
  std::string kept = text_.substr(0, last->get_start_index() + last->get_length());
  for (;;) {
    dropTrailingSpace(kept);
    layout->set_text(kept + kEllipsis);
    // An empty remainder ends the loop even if the ellipsis alone doesn't fit.
    if (kept.empty() || layout->get_line_count() <= maxLines_) return layout;
    const char* end = kept.c_str() + kept.size();
    // Steps back a whole UTF-8 character, as a split one would be invalid text for Pango.
    kept.resize(g_utf8_find_prev_char(kept.c_str(), end) - kept.c_str());
  }
}

Gtk::SizeRequestMode ClampedText::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// A 25 pixel text yields 25 and 25, a 300 pixel one 40 and 300.
void ClampedText::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int width = 0, height = 0;
  auto unwrapped = freshLayout(-1);
  unwrapped->set_text(text_);
  unwrapped->get_pixel_size(width, height);
  // It wraps to any width, down to a few characters.
  minimum = std::min(width, kNarrowest);
  natural = width;
}

void ClampedText::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                       int& natural) const {
  int w = 0, h = 0;
  layoutFor(width)->get_pixel_size(w, h);
  minimum = natural = h;
}

void ClampedText::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int widthMinimum = 0, widthNatural = 0;
  get_preferred_width_vfunc(widthMinimum, widthNatural);
  get_preferred_height_for_width_vfunc(widthNatural, minimum, natural);
}

void ClampedText::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

bool ClampedText::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto style = get_style_context();
  const Gdk::RGBA color = style->get_color(style->get_state());
  // Pango paints with the context's current source, so the style's colour must be set first.
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
  auto layout = layoutFor(get_allocated_width());
  cr->move_to(0, 0);
  layout->show_in_cairo_context(cr);
  return true;
}

}  // namespace app
