#include "app/screens/tinted_box.h"

#include "app/components/kit/rounded_path.h"
#include "app/components/theme/theme.h"

namespace app {

namespace {
constexpr double kRadius = 12;
constexpr int kPadding = 16;
}  // namespace

TintedBox::TintedBox() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // Margins, not a border width: GTK takes a border width off the box's own
  // allocation, where the tint is drawn.
  content_.set_spacing(8);
  content_.set_margin_start(kPadding);
  content_.set_margin_end(kPadding);
  content_.set_margin_top(kPadding);
  content_.set_margin_bottom(kPadding);
  pack_start(content_, Gtk::PACK_EXPAND_WIDGET);
  content_.show();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &TintedBox::queue_draw));
}

bool TintedBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ColorScheme& scheme = Theme::instance().scheme();
  // Strong enough to read as a box on both page backgrounds, faint enough
  // for the muted text on it.
  const Color tint = scheme.primary.withAlpha(scheme.dark() ? 0.12 : 0.07);
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  roundedRectangle(cr, 0, 0, w, h, kRadius);
  cr->set_source_rgba(tint.r, tint.g, tint.b, tint.a);
  cr->fill();
  return Gtk::Box::on_draw(cr);
}

}  // namespace app
