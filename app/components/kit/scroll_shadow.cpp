#include "app/components/kit/scroll_shadow.h"

namespace app {

namespace {
constexpr int kEdgeHeight = 40;
// Offsets within 1 pixel of an end count as at that end (fractional scrolls).
constexpr double kSlack = 1;
constexpr double kMidStop = 0.35, kMidAlpha = 0.45;
}  // namespace

ScrollShadow::ScrollShadow(Gtk::ScrolledWindow& list, const Color& color)
    : adjustment_(list.get_vadjustment()), top_(true, color), bottom_(false, color) {
  add(list);
  for (Edge* edge : {&top_, &bottom_}) {
    add_overlay(*edge);
    set_overlay_pass_through(*edge, true);
    edge->show();
  }
  // "changed" covers the first layout and any later change of the content's
  // height; "value-changed" every scroll.
  valueChanged_ =
      adjustment_->signal_value_changed().connect(sigc::mem_fun(*this, &ScrollShadow::recompute));
  extentChanged_ =
      adjustment_->signal_changed().connect(sigc::mem_fun(*this, &ScrollShadow::recompute));
  recompute();
}

ScrollShadow::~ScrollShadow() {
  // The adjustment can outlive this overlay (a list moved elsewhere).
  valueChanged_.disconnect();
  extentChanged_.disconnect();
}

void ScrollShadow::setColor(const Color& color) {
  top_.setColor(color);
  bottom_.setColor(color);
}

void ScrollShadow::recompute() {
  // A list that has not been laid out yet has no viewport to speak of.
  if (adjustment_->get_page_size() <= 0) return;
  const double offset = adjustment_->get_value() - adjustment_->get_lower();
  const double maxOffset =
      adjustment_->get_upper() - adjustment_->get_lower() - adjustment_->get_page_size();
  top_.setShown(offset > kSlack);
  bottom_.setShown(offset < maxOffset - kSlack);
}

ScrollShadow::Edge::Edge(bool atTop, const Color& color) : atTop_(atTop), color_(color) {
  set_has_window(false);
  set_size_request(-1, kEdgeHeight);
  set_valign(atTop ? Gtk::ALIGN_START : Gtk::ALIGN_END);
  set_halign(Gtk::ALIGN_FILL);
  set_can_focus(false);
}

void ScrollShadow::Edge::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  queue_draw();
}

void ScrollShadow::Edge::setColor(const Color& color) {
  color_ = color;
  queue_draw();
}

bool ScrollShadow::Edge::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!shown_) return true;
  const double h = get_allocated_height();
  // From the colour at the list's edge to nothing towards its middle.
  auto gradient = atTop_ ? Cairo::LinearGradient::create(0, 0, 0, h)
                         : Cairo::LinearGradient::create(0, h, 0, 0);
  gradient->add_color_stop_rgba(0, color_.r, color_.g, color_.b, color_.a);
  gradient->add_color_stop_rgba(kMidStop, color_.r, color_.g, color_.b, color_.a * kMidAlpha);
  gradient->add_color_stop_rgba(1, color_.r, color_.g, color_.b, 0);
  cr->set_source(gradient);
  cr->paint();
  return true;
}

}  // namespace app
