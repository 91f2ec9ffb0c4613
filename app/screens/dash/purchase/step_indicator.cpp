#include "app/screens/dash/purchase/step_indicator.h"

#include <cmath>
#include <string>

#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

namespace {

constexpr int kDot = 20;

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Color& c) {
  cr->set_source_rgba(c.r, c.g, c.b, c.a);
}

}  // namespace

StepIndicator::StepIndicator(const char* firstLabelKey)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), arrow_("chevron_right", 18) {
  set_spacing(10);
  set_halign(Gtk::ALIGN_CENTER);
  arrow_.get_style_context()->add_class("oc-muted");
  const char* const labelKeys[] = {firstLabelKey, "purchase.order_info"};
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    Chip& chip = chips_[i];
    chip.number = static_cast<int>(i) + 1;
    chip.row.set_spacing(6);
    chip.dot.set_size_request(kDot, kDot);
    chip.dot.set_valign(Gtk::ALIGN_CENTER);
    chip.dot.signal_draw().connect(
        [this, &chip](const Cairo::RefPtr<Cairo::Context>& cr) { return drawDot(cr, chip); });
    chip.label.set_text(tr(labelKeys[i]));
    chip.row.pack_start(chip.dot, Gtk::PACK_SHRINK);
    chip.row.pack_start(chip.label, Gtk::PACK_SHRINK);
    if (i > 0) pack_start(arrow_, Gtk::PACK_SHRINK);
    pack_start(chip.row, Gtk::PACK_SHRINK);
  }
  show_all_children();
  setStep(0);
}

void StepIndicator::setStep(int step) {
  step_ = step;
  const ColorScheme& scheme = Theme::instance().scheme();
  for (Chip& chip : chips_) {
    // Numbers count from 1 and steps from 0, hence the subtraction.
    const bool current = chip.number - 1 == step_;
    setTextStyle(chip.label, 13, current ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL,
                 current ? scheme.onSurface : scheme.onSurfaceVariant);
    chip.dot.queue_draw();
  }
}

bool StepIndicator::drawDot(const Cairo::RefPtr<Cairo::Context>& cr, Chip& chip) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const int index = chip.number - 1;
  const bool done = index < step_;
  const Color fill = done ? kStatusGood : index == step_ ? scheme.primary : scheme.outline;
  const double r = kDot / 2.0;
  cr->arc(r, r, r, 0, 2 * M_PI);
  setSource(cr, fill);
  cr->fill();

  const Color mark = index == step_ ? scheme.onPrimary : Color{1, 1, 1, 1};
  setSource(cr, mark);
  if (done) {
    cr->set_line_width(2);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    cr->set_line_join(Cairo::LINE_JOIN_ROUND);
    // With r = 10 the check runs from (5.5, 10.5) down to (8.5, 13.5) and up to (14.5, 7), inside
    // the 20-pixel circle.
    cr->move_to(r - 4.5, r + 0.5);
    cr->line_to(r - 1.5, r + 3.5);
    cr->line_to(r + 4.5, r - 3);
    cr->stroke();
    return true;
  }
  auto layout = chip.dot.create_pango_layout(std::to_string(chip.number));
  Pango::FontDescription font;
  font.set_weight(Pango::WEIGHT_BOLD);
  // An absolute size is in device units rather than points, so the number keeps its proportion to
  // the dot whatever the font resolution.
  font.set_absolute_size(11 * PANGO_SCALE);
  layout->set_font_description(font);
  int w = 0, h = 0;
  layout->get_pixel_size(w, h);
  // Centres the text by its measured size: 6 by 14 pixels would start at (7, 3).
  cr->move_to(r - w / 2.0, r - h / 2.0);
  layout->show_in_cairo_context(cr);
  return true;
}

}  // namespace app
