/*
 * Lays the text out with Pango in the widget's context and paints it with the Cairo context given.
 */
#include "app/components/world_map/marker_label.h"

#include <algorithm>

namespace app {

void drawMarkerLabel(Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr,
                     const std::string& text, double centreX, double top, bool dark,
                     double boxHeight) {
  auto layout = widget.create_pango_layout(text);
  Pango::FontDescription font;
  // An absolute size is in device units, not points, so the screen's font resolution does not
  // change it.
  font.set_absolute_size(11 * PANGO_SCALE);
  font.set_weight(Pango::WEIGHT_MEDIUM);
  layout->set_font_description(font);
  layout->set_width(static_cast<int>(kMarkerLabelWidth * PANGO_SCALE));
  layout->set_ellipsize(Pango::ELLIPSIZE_END);
  layout->set_single_paragraph_mode(true);
  layout->set_alignment(Pango::ALIGN_CENTER);
  if (dark) {
    cr->set_source_rgba(1, 1, 1, 0.70);
  } else {
    cr->set_source_rgba(0, 0, 0, 0.54);
  }
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  // Text 14 high in a box of 24 starts 5 below `top`; with no box height the negative result is
  // held at 0.
  cr->move_to(centreX - kMarkerLabelWidth / 2, top + std::max(0.0, (boxHeight - height) / 2));
  layout->show_in_cairo_context(cr);
}

}  // namespace app
