#include "app/components/kit/icon.h"

#include <cmath>

namespace app {

Icon::Icon(std::string name, double size, std::optional<Color> color)
    : name_(std::move(name)), size_(size), color_(color) {
  // Drawn into the parent's window: a window of its own would take the
  // pointer from a Pressable around it (and with it the hand cursor).
  set_has_window(false);
  set_size_request(static_cast<int>(size), static_cast<int>(size));
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_CENTER);
  get_style_context()->add_class("oc-icon");
}

void Icon::setName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  layout_.reset();
  queue_draw();
}

void Icon::setColor(std::optional<Color> color) {
  color_ = color;
  queue_draw();
}

void Icon::setRotation(double turns) {
  if (turns == turns_) return;
  turns_ = turns;
  queue_draw();
}

void Icon::on_style_updated() {
  Gtk::DrawingArea::on_style_updated();
  layout_.reset();
}

void Icon::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::DrawingArea::on_screen_changed(previous);
  layout_.reset();
}

const Glib::RefPtr<Pango::Layout>& Icon::shapedSymbol() {
  if (!layout_) {
    layout_ = create_pango_layout(name_);
    Pango::FontDescription font("Material Icons");
    font.set_absolute_size(size_ * PANGO_SCALE);
    layout_->set_font_description(font);
  }
  return layout_;
}

bool Icon::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const auto& layout = shapedSymbol();
  int w = 0, h = 0;
  layout->get_pixel_size(w, h);
  if (color_) {
    cr->set_source_rgba(color_->r, color_->g, color_->b, color_->a);
  } else {
    auto c = get_style_context()->get_color(get_style_context()->get_state());
    cr->set_source_rgba(c.get_red(), c.get_green(), c.get_blue(), c.get_alpha());
  }
  if (turns_ != 0) {
    const double cx = get_allocated_width() / 2.0, cy = get_allocated_height() / 2.0;
    cr->translate(cx, cy);
    cr->rotate(turns_ * 2 * M_PI);
    cr->translate(-cx, -cy);
  }
  cr->move_to((get_allocated_width() - w) / 2.0, (get_allocated_height() - h) / 2.0);
  layout->show_in_cairo_context(cr);
  return true;
}

}  // namespace app
