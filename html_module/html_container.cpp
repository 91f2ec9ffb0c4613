#include "html_module/html_container.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace app {

namespace {

// Text without a family of its own uses the app's faces (CJK included).
constexpr const char* kDefaultFamilies = "Noto Sans, Noto Sans CJK SC, DejaVu Sans, sans-serif";
constexpr int kDefaultFontSize = 12;
// Logical pixels per inch, as CSS counts them.
constexpr double kCssDpi = 96;

// A CSS family list as Pango reads one: comma-separated, without quotes.
std::string pangoFamilies(const char* css) {
  std::string families;
  for (const char* c = css; *c != '\0'; ++c) {
    if (*c != '"' && *c != '\'') families += *c;
  }
  return families;
}

void setSource(cairo_t* cr, const litehtml::web_color& color) {
  cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                        color.alpha / 255.0);
}

// The path of a box with rounded corners (each corner its own radii).
void boxPath(cairo_t* cr, const litehtml::position& box, const litehtml::border_radiuses& r) {
  const double x = box.x, y = box.y, w = box.width, h = box.height;
  // A quarter ellipse around (cx, cy), starting at angle `from`.
  auto corner = [cr](double cx, double cy, double rx, double ry, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  cairo_new_path(cr);
  if (r.top_left_x > 0 && r.top_left_y > 0) {
    corner(x + r.top_left_x, y + r.top_left_y, r.top_left_x, r.top_left_y, M_PI);
  } else {
    cairo_move_to(cr, x, y);
  }
  if (r.top_right_x > 0 && r.top_right_y > 0) {
    corner(x + w - r.top_right_x, y + r.top_right_y, r.top_right_x, r.top_right_y, -M_PI / 2);
  } else {
    cairo_line_to(cr, x + w, y);
  }
  if (r.bottom_right_x > 0 && r.bottom_right_y > 0) {
    corner(x + w - r.bottom_right_x, y + h - r.bottom_right_y, r.bottom_right_x, r.bottom_right_y, 0);
  } else {
    cairo_line_to(cr, x + w, y + h);
  }
  if (r.bottom_left_x > 0 && r.bottom_left_y > 0) {
    corner(x + r.bottom_left_x, y + h - r.bottom_left_y, r.bottom_left_x, r.bottom_left_y, M_PI / 2);
  } else {
    cairo_line_to(cr, x, y + h);
  }
  cairo_close_path(cr);
}

bool drawn(const litehtml::border& side) {
  return side.width > 0 && side.style != litehtml::border_style_none &&
         side.style != litehtml::border_style_hidden;
}

bool hasRadius(const litehtml::border_radiuses& r) {
  return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_right_x > 0 || r.bottom_left_x > 0;
}

void applyDash(cairo_t* cr, const litehtml::border& side) {
  if (side.style == litehtml::border_style_dotted) {
    const double dot = side.width;
    cairo_set_dash(cr, &dot, 1, 0);
  } else if (side.style == litehtml::border_style_dashed) {
    const double dash = 3.0 * side.width;
    cairo_set_dash(cr, &dash, 1, 0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// Inset and groove borders look pressed in, outset and ridge raised: the
// side facing away from the light (top left) is drawn paler.
bool paleSide(const litehtml::border& side, bool bottomOrRight) {
  switch (side.style) {
    case litehtml::border_style_inset:
    case litehtml::border_style_groove:
      return bottomOrRight;
    case litehtml::border_style_outset:
    case litehtml::border_style_ridge:
      return !bottomOrRight;
    default:
      return false;
  }
}

// One side as a line along the middle of its width.
void strokeSide(cairo_t* cr, const litehtml::border& side, bool bottomOrRight, double x1,
                double y1, double x2, double y2) {
  if (!drawn(side)) return;
  litehtml::web_color color = side.color;
  if (paleSide(side, bottomOrRight)) color.alpha /= 2;
  setSource(cr, color);
  cairo_set_line_width(cr, side.width);
  applyDash(cr, side);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

bool isSpace(gunichar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

struct HtmlContainer::Font {
  Pango::FontDescription description;
  unsigned int decoration = litehtml::font_decoration_none;
  int ascent = 0;  // pixels
};

HtmlContainer::HtmlContainer(Gtk::Widget& widget, Language language, Callbacks callbacks)
    : widget_(widget),
      language_(std::move(language)),
      pangoLanguage_(pango_language_from_string(
          (language_.language + (language_.country.empty() ? "" : "-" + language_.country))
              .c_str())),
      callbacks_(std::move(callbacks)) {}

HtmlContainer::~HtmlContainer() = default;

void HtmlContainer::setClientSize(int width, int height) {
  width_ = width;
  height_ = height;
}

litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size,
                                              int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm) {
  auto font = std::make_unique<Font>();
  font->description.set_family(pangoFamilies(faceName != nullptr ? faceName : kDefaultFamilies));
  font->description.set_absolute_size(size * PANGO_SCALE);
  font->description.set_weight(static_cast<Pango::Weight>(std::clamp(weight, 100, 1000)));
  font->description.set_style(italic == litehtml::fontStyleItalic ? Pango::STYLE_ITALIC
                                                                   : Pango::STYLE_NORMAL);
  font->decoration = decoration;

  auto context = widget_.get_pango_context();
  const Pango::FontMetrics metrics = context->get_metrics(font->description);
  font->ascent = PANGO_PIXELS_CEIL(metrics.get_ascent());
  const int descent = PANGO_PIXELS_CEIL(metrics.get_descent());
  if (fm != nullptr) {
    fm->ascent = font->ascent;
    fm->descent = descent;
    fm->height = font->ascent + descent;
    Pango::Rectangle ink, logical;
    layoutFor("x", *font)->get_pixel_extents(ink, logical);
    fm->x_height = ink.get_height();
    fm->draw_spaces = (decoration & (litehtml::font_decoration_underline |
                                     litehtml::font_decoration_linethrough |
                                     litehtml::font_decoration_overline)) != 0;
  }
  fonts_.push_back(std::move(font));
  return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
}

void HtmlContainer::delete_font(litehtml::uint_ptr hFont) {
  const auto* font = reinterpret_cast<const Font*>(hFont);
  std::erase_if(fonts_, [font](const std::unique_ptr<Font>& f) { return f.get() == font; });
}

Glib::RefPtr<Pango::Layout> HtmlContainer::layoutFor(const char* text, const Font& font) {
  auto layout = Pango::Layout::create(widget_.get_pango_context());
  layout->set_font_description(font.description);
  layout->set_text(text);
  Pango::AttrList attributes;
  if (font.decoration & litehtml::font_decoration_underline) {
    auto underline = Pango::Attribute::create_attr_underline(Pango::UNDERLINE_SINGLE);
    attributes.insert(underline);
  }
  if (font.decoration & litehtml::font_decoration_linethrough) {
    auto strike = Pango::Attribute::create_attr_strikethrough(true);
    attributes.insert(strike);
  }
  if (font.decoration & litehtml::font_decoration_overline) {
    Pango::Attribute overline(pango_attr_overline_new(PANGO_OVERLINE_SINGLE), false);
    attributes.insert(overline);
  }
  layout->set_attributes(attributes);
  return layout;
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  int width = 0, height = 0;
  layoutFor(text, *reinterpret_cast<const Font*>(hFont))->get_pixel_size(width, height);
  return width;
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                              litehtml::uint_ptr hFont, litehtml::web_color color,
                              const litehtml::position& pos) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  const Font& font = *reinterpret_cast<const Font*>(hFont);
  auto layout = layoutFor(text, font);
  cairo_save(cr);
  clip(cr);
  setSource(cr, color);
  // litehtml places the box by the font's ascent; Pango by the layout's.
  const double baseline = static_cast<double>(layout->get_baseline()) / PANGO_SCALE;
  cairo_move_to(cr, pos.x, pos.y + font.ascent - baseline);
  pango_cairo_show_layout(cr, layout->gobj());
  cairo_restore(cr);
}

int HtmlContainer::pt_to_px(int pt) const {
  return static_cast<int>(std::lround(pt * kCssDpi / 72));
}

int HtmlContainer::get_default_font_size() const {
  return kDefaultFontSize;
}

const litehtml::tchar_t* HtmlContainer::get_default_font_name() const {
  return kDefaultFamilies;
}

void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  // Numbered markers come as text (draw_text); only the shapes land here.
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  const litehtml::position& box = marker.pos;
  cairo_save(cr);
  clip(cr);
  setSource(cr, marker.color);
  switch (marker.marker_type) {
    case litehtml::list_style_type_disc:
    case litehtml::list_style_type_circle:
      cairo_new_path(cr);
      cairo_arc(cr, box.x + box.width / 2.0, box.y + box.height / 2.0,
                std::min(box.width, box.height) / 2.0, 0, 2 * M_PI);
      if (marker.marker_type == litehtml::list_style_type_disc) {
        cairo_fill(cr);
      } else {
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
      break;
    case litehtml::list_style_type_square:
      cairo_rectangle(cr, box.x, box.y, box.width, box.height);
      cairo_fill(cr);
      break;
    default:
      break;
  }
  cairo_restore(cr);
}

// Panel texts are drawn without their images: loading them would make the
// app fetch whatever addresses a panel's text names, and a plan description
// reads fine without pictures. An image takes no room.
void HtmlContainer::load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) {}

void HtmlContainer::get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*,
                                   litehtml::size& sz) {
  sz.width = 0;
  sz.height = 0;
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  if (bg.color.alpha == 0) return;
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  cairo_save(cr);
  clip(cr);
  boxPath(cr, bg.border_box, bg.border_radius);
  cairo_clip(cr);
  cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
  setSource(cr, bg.color);
  cairo_fill(cr);
  cairo_restore(cr);
}

void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& box, bool) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  cairo_save(cr);
  clip(cr);
  const litehtml::border& top = borders.top;
  const bool uniform = drawn(top) && borders.left.width == top.width &&
                       borders.right.width == top.width && borders.bottom.width == top.width &&
                       borders.left.style == top.style && borders.right.style == top.style &&
                       borders.bottom.style == top.style;
  if (uniform && hasRadius(borders.radius)) {
    // A rounded box: one outline along the middle of the border.
    litehtml::position inner(box.x + top.width / 2.0, box.y + top.width / 2.0,
                             box.width - top.width, box.height - top.width);
    boxPath(cr, inner, borders.radius);
    setSource(cr, top.color);
    cairo_set_line_width(cr, top.width);
    applyDash(cr, top);
    cairo_stroke(cr);
  } else {
    const double x = box.x, y = box.y, r = box.right(), b = box.bottom();
    const double halfTop = top.width / 2.0, halfBottom = borders.bottom.width / 2.0;
    const double halfLeft = borders.left.width / 2.0, halfRight = borders.right.width / 2.0;
    strokeSide(cr, top, false, x, y + halfTop, r, y + halfTop);
    strokeSide(cr, borders.bottom, true, x, b - halfBottom, r, b - halfBottom);
    strokeSide(cr, borders.left, false, x + halfLeft, y, x + halfLeft, b);
    strokeSide(cr, borders.right, true, r - halfRight, y, r - halfRight, b);
  }
  cairo_restore(cr);
}

void HtmlContainer::set_caption(const litehtml::tchar_t*) {}

void HtmlContainer::set_base_url(const litehtml::tchar_t*) {}

// Linked stylesheets are not fetched, for the reason images are not.
void HtmlContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void HtmlContainer::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) {}

void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
  if (url != nullptr && callbacks_.linkClicked) callbacks_.linkClicked(url);
}

void HtmlContainer::set_cursor(const litehtml::tchar_t* cursor) {
  if (callbacks_.cursorChanged) callbacks_.cursorChanged(cursor != nullptr ? cursor : "auto");
}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  const Glib::ustring original(text);
  switch (tt) {
    case litehtml::text_transform_uppercase:
      text = original.uppercase();
      break;
    case litehtml::text_transform_lowercase:
      text = original.lowercase();
      break;
    case litehtml::text_transform_capitalize:
      if (!original.empty()) text = original.substr(0, 1).uppercase() + original.substr(1);
      break;
    case litehtml::text_transform_none:
      break;
  }
}

void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&,
                             bool, bool) {
  clips_.push_back(pos);
}

void HtmlContainer::del_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

void HtmlContainer::clip(cairo_t* cr) const {
  for (const litehtml::position& box : clips_) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
  }
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
  client = litehtml::position(0, 0, width_, height_);
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(
    const litehtml::tchar_t*, const litehtml::string_map&, const std::shared_ptr<litehtml::document>&) {
  return nullptr;  // litehtml's own elements for every tag
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = width_;
  media.height = height_;
  media.device_width = width_;
  media.device_height = height_;
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  media.resolution = static_cast<int>(kCssDpi);
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = language_.language;
  culture = language_.country;
}

// Words end where Unicode allows a line break, so Chinese and Japanese text
// (which has no spaces) wraps between characters, but not before a comma
// or a full stop.
void HtmlContainer::split_text(const char* text,
                               const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
  const int length = static_cast<int>(std::strlen(text));
  const glong characters = g_utf8_strlen(text, length);
  std::vector<PangoLogAttr> breaks(characters + 1);
  pango_get_log_attrs(text, length, -1, pangoLanguage_, breaks.data(),
                      static_cast<int>(breaks.size()));
  std::string word;
  const char* p = text;
  for (glong i = 0; i < characters; ++i, p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const std::string character(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    if (isSpace(c)) {
      if (!word.empty()) on_word(word.c_str());
      word.clear();
      on_space(character.c_str());
      continue;
    }
    if (breaks[i].is_line_break && !word.empty()) {
      on_word(word.c_str());
      word.clear();
    }
    word += character;
  }
  if (!word.empty()) on_word(word.c_str());
}

}  // namespace app
