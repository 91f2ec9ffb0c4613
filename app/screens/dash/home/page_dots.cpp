#include "app/screens/dash/home/page_dots.h"

#include "app/components/kit/pressable.h"
#include "app/components/kit/rounded_path.h"
#include "app/components/theme/curves.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"

namespace app {

namespace {
constexpr double kNarrow = 5, kWide = 16, kHeight = 5;
constexpr auto kEase = std::chrono::milliseconds(250);
}  // namespace

// The handlers capture this, so a Dot must stay at its address; the unique_ptr in dots_ ensures
// that. area is declared before grow, which is constructed from it.
struct PageDots::Dot {
  Dot() : grow(area) {
    // No window of its own, or it would take the pointer from the Pressable.
    gtk_widget_set_has_window(GTK_WIDGET(area.gobj()), FALSE);
    area.set_size_request(static_cast<int>(kWide), static_cast<int>(kHeight));
    area.set_valign(Gtk::ALIGN_CENTER);
    grow.onTick([this](double) { sizeToWidth(); });
    area.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
      const double t = applyCurve(Curve::EaseInOut, grow.value());
      const Color primary = Theme::instance().scheme().primary;
      // Opacity runs from 0.25 at rest to 1 for the current page.
      const double alpha = 0.25 + 0.75 * t;
      roundedRectangle(cr, 0, 0, width(), kHeight, 3);
      cr->set_source_rgba(primary.r, primary.g, primary.b, alpha);
      cr->fill();
      return true;
    });
  }
  // Halfway through the easing this is 5 + 11 * 0.5 = 10.5. Drawing uses the fraction, while the
  // size request rounds it to 11.
  double width() const { return kNarrow + (kWide - kNarrow) * applyCurve(Curve::EaseInOut, grow.value()); }
  void sizeToWidth() {
    area.set_size_request(static_cast<int>(width() + 0.5), static_cast<int>(kHeight));
    // Needed even when the rounded width stays the same, because opacity changes with each tick.
    area.queue_draw();
  }

  Gtk::DrawingArea area;
  AnimationController grow;
  std::unique_ptr<Pressable> pressable;
};

PageDots::PageDots(int count, std::function<void(int page)> onTap) {
  set_halign(Gtk::ALIGN_CENTER);
  for (int page = 0; page < count; ++page) {
    auto dot = std::make_unique<Dot>();
    dot->grow.setValue(page == 0 ? 1 : 0);
    dot->sizeToWidth();
    dot->area.set_margin_start(3);
    dot->area.set_margin_end(3);
    dot->area.set_margin_top(4);
    dot->area.set_margin_bottom(4);
    dot->pressable = std::make_unique<Pressable>(dot->area, [onTap, page] { onTap(page); });
    dot->pressable->setChecked(page == 0);
    pack_start(*dot->pressable, Gtk::PACK_SHRINK);
    dots_.push_back(std::move(dot));
  }
  std::vector<Pressable*> group;
  for (auto& dot : dots_) group.push_back(dot->pressable.get());
  makeRadioGroup(group);
  nameDots();
  Theme::instance().signal_changed().connect(sigc::track_obj(
      [this] {
        for (auto& dot : dots_) dot->area.queue_draw();
      },
      *this));
  Localization::instance().signal_changed().connect(sigc::track_obj([this] { nameDots(); }, *this));
  show_all();
}

// "Notice 2 of 3": a screen reader tells the page and how many there are.
void PageDots::nameDots() {
  const int count = static_cast<int>(dots_.size());
  for (int page = 0; page < count; ++page) {
    dots_[static_cast<std::size_t>(page)]->pressable->setAccessibleName(tr("home.notice_page", page + 1, count));
  }
}

PageDots::~PageDots() = default;

void PageDots::setCurrent(int page) {
  if (page == current_ || page < 0 || page >= static_cast<int>(dots_.size())) return;
  dots_[static_cast<std::size_t>(current_)]->grow.reverse(kEase);
  dots_[static_cast<std::size_t>(current_)]->pressable->setChecked(false);
  current_ = page;
  dots_[static_cast<std::size_t>(page)]->grow.forward(kEase);
  dots_[static_cast<std::size_t>(page)]->pressable->setChecked(true);
}

double PageDots::dotWidth(int page) const {
  // Unlike setCurrent(), a page out of range throws std::out_of_range here; a negative one becomes
  // a huge index and throws too.
  return dots_.at(static_cast<std::size_t>(page))->width();
}

Gtk::Widget& PageDots::dot(int page) {
  return *dots_.at(static_cast<std::size_t>(page))->pressable;
}

}  // namespace app
