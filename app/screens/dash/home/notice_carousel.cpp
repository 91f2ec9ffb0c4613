#include "app/screens/dash/home/notice_carousel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "app/components/kit/app_card.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/theme/curves.h"
#include "app/components/theme/theme.h"
#include "app/models/json_read.h"
#include "app/models/text_trim.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/home_style.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
// A drag this far (in logical pixels) is a swipe, not a tap.
constexpr double kSwipeStart = 8;
// A swipe over this share of the width turns the page.
constexpr double kSwipeTurn = 0.2;
}  // namespace

struct NoticeCarousel::Page {
  Page(HomePageState& state, const nlohmann::json& notice, double s)
      : megaphone("campaign", 16 * s), chevron("expand_more", 16 * s) {
    title.set_text(std::string(trimmed(textOf(notice, "title"))));
    title.set_xalign(0);
    title.set_ellipsize(Pango::ELLIPSIZE_END);
    title.set_margin_start(10);
    title.set_margin_end(6);
    row.pack_start(megaphone, Gtk::PACK_SHRINK);
    row.pack_start(title, Gtk::PACK_EXPAND_WIDGET);
    row.pack_end(chevron, Gtk::PACK_SHRINK);
    card = std::make_unique<AppCard>(row, 0);
    row.set_margin_start(14);
    row.set_margin_end(14);
    // The notice is captured by value, so a tap does not depend on the state's list staying as it
    // was.
    pressable = std::make_unique<Pressable>(*card, [&state, notice] { detach(state._showNoticeDetail(notice)); });
    pressable->setAccessibleName(title.get_text());
    repaint(s);
  }
  void repaint(double s) {
    const ColorScheme& scheme = Theme::instance().scheme();
    megaphone.setColor(scheme.primary);
    chevron.setColor(scheme.outline);
    setTextStyle(title, 13 * s, Pango::WEIGHT_MEDIUM, strongText(scheme));
  }

  Gtk::Box row{Gtk::ORIENTATION_HORIZONTAL};
  Icon megaphone, chevron;
  Gtk::Label title;
  std::unique_ptr<AppCard> card;
  std::unique_ptr<Pressable> pressable;
  // Where the page was last put: moving a layout's child, even to where it
  // is, queues a new allocation of the strip.
  std::optional<std::array<int, 3>> placed;  // x, width, height
};

NoticeCarousel::NoticeCarousel(HomePageState& state, double s)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), state_(state), s_(s), move_(*this, 1) {
  const int height = static_cast<int>(std::lround(52 * s));
  strip_.set_size_request(-1, height);
  strip_.get_style_context()->add_class("oc-notice-strip");
  stripBox_.add(strip_);
  stripBox_.set_visible_window(false);
  // The strip has a window of its own (it clips the pages): the pointer
  // crosses into that one, not into the box's.
  strip_.add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK);
  strip_.signal_enter_notify_event().connect([this](GdkEventCrossing* event) {
    if (event->detail != GDK_NOTIFY_INFERIOR) state_._pauseNoticeTimer();
    return false;
  });
  strip_.signal_leave_notify_event().connect([this](GdkEventCrossing* event) {
    if (event->detail != GDK_NOTIFY_INFERIOR) state_._resumeNoticeTimer();
    return false;
  });
  pack_start(stripBox_, Gtk::PACK_SHRINK);
  // Shown one by one: the layout hides the carousel itself while there are
  // no notices, and show_all() stops at such a widget.
  stripBox_.show_all();

  drag_ = Gtk::GestureDrag::create(stripBox_);
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_begin().connect(sigc::mem_fun(*this, &NoticeCarousel::onDragBegin));
  drag_->signal_drag_update().connect(sigc::mem_fun(*this, &NoticeCarousel::onDragUpdate));
  drag_->signal_drag_end().connect(sigc::mem_fun(*this, &NoticeCarousel::onDragEnd));
  drag_->signal_cancel().connect([this](GdkEventSequence*) { state_._resumeNoticeTimer(); });

  keys_ = std::make_unique<ArrowKeyGroup>(
      strip_,
      [this] {
        std::vector<Gtk::Widget*> items;
        for (auto& page : pages_) items.push_back(page->pressable.get());
        return items;
      },
      [this] { return state_.noticeIndex(); },
      [this](int page) { animateTo(page, std::chrono::milliseconds(300)); });
  // The turning holds while a notice has the keyboard, as while the mouse
  // is over it, so the focused notice stays in view.
  focusInside_ = strip_.signal_set_focus_child().connect([this](Gtk::Widget* child) {
    if (child) {
      state_._pauseNoticeTimer();
    } else {
      state_._resumeNoticeTimer();
    }
  });
  move_.onTick([this](double t) { setPosition(from_ + (to_ - from_) * applyCurve(Curve::EaseInOut, t)); });
  // Pages are sized to the strip after its allocation, not during it (a
  // size set inside an allocation pass does not take).
  sized_ = strip_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    relayout_.disconnect();
    relayout_ = Glib::signal_idle().connect([this] {
      layoutPages();
      return false;
    });
  });
  Theme::instance().signal_changed().connect(sigc::track_obj(
      [this] {
        for (auto& page : pages_) page->repaint(s_);
      },
      *this));
  state_.signal_notices().connect(sigc::mem_fun(*this, &NoticeCarousel::update));
  update();
}

NoticeCarousel::~NoticeCarousel() {
  sized_.disconnect();
  relayout_.disconnect();
  focusInside_.disconnect();
}

void NoticeCarousel::update() {
  if (state_.notices() != shown_) rebuild();
  if (dots_) dots_->setCurrent(state_.noticeIndex());
}

void NoticeCarousel::rebuild() {
  shown_ = state_.notices();
  pages_.clear();
  for (const auto& notice : shown_) {
    auto page = std::make_unique<Page>(state_, notice, s_);
    strip_.put(*page->pressable, 0, 0);
    page->pressable->show_all();
    pages_.push_back(std::move(page));
  }
  if (dots_) remove(*dots_);
  dots_.reset();
  if (pages_.size() >= 2) {
    dots_ = std::make_unique<PageDots>(static_cast<int>(pages_.size()),
                                       [this](int page) { animateTo(page, std::chrono::milliseconds(300)); });
    dots_->set_margin_top(7);
    pack_start(*dots_, Gtk::PACK_SHRINK);
    dots_->show();
  }
  const int index = std::clamp(state_.noticeIndex(), 0, std::max(0, static_cast<int>(pages_.size()) - 1));
  state_.setNoticeIndex(index);
  position_ = index;
  if (dots_) dots_->setCurrent(index);
  layoutPages();
}

void NoticeCarousel::layoutPages() {
  const int width = strip_.get_allocated_width();
  const int height = strip_.get_allocated_height();
  if (width <= 1) return;
  // Runs after every allocation of the strip: a page put again where it
  // already is would allocate the strip once more, and so on every frame.
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    Page& page = *pages_[i];
    const int x = static_cast<int>(std::lround((static_cast<double>(i) - position_) * width));
    const std::array<int, 3> place{x, width, height};
    if (page.placed == place) continue;
    page.placed = place;
    page.pressable->set_size_request(width, height);
    strip_.move(*page.pressable, x, 0);
  }
}

double NoticeCarousel::position() const {
  return position_;
}

void NoticeCarousel::setPosition(double position) {
  position_ = position;
  layoutPages();
}

void NoticeCarousel::animateTo(int page, std::chrono::milliseconds duration) {
  if (pages_.empty()) return;
  page = std::clamp(page, 0, static_cast<int>(pages_.size()) - 1);
  from_ = position_;
  to_ = page;
  move_.setValue(0);
  move_.forward(duration);
  if (page != state_.noticeIndex()) {
    state_.setNoticeIndex(page);
  }
  if (dots_) dots_->setCurrent(page);
}

// The timer pauses on the press itself, before it is known whether a tap or a swipe follows.
void NoticeCarousel::onDragBegin(double, double) {
  state_._pauseNoticeTimer();
  dragStart_ = position_;
  dragged_ = false;
}

void NoticeCarousel::onDragUpdate(double dx, double) {
  const double width = std::max(1, strip_.get_allocated_width());
  // Below the threshold nothing moves and the sequence stays unclaimed, so the card can still take
  // it as a tap.
  if (!dragged_ && std::abs(dx) < kSwipeStart) return;
  if (!dragged_) {
    // A swipe: the card under the pointer must not take it as a tap.
    dragged_ = true;
    drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
    // A running turn would otherwise go on setting the position against the pointer.
    move_.stop();
  }
  const double last = std::max(0.0, static_cast<double>(pages_.size()) - 1);
  // Dragging left gives a negative dx and raises the position: -100 on a width of 400 adds 0.25.
  // The clamp stops the strip at the first and last page.
  setPosition(std::clamp(dragStart_ - dx / width, 0.0, last));
}

void NoticeCarousel::onDragEnd(double dx, double) {
  if (dragged_) {
    const double width = std::max(1, strip_.get_allocated_width());
    const double moved = -dx / width;
    // Counted from the page where the drag began, rounded as it may have begun mid-turn, so a
    // swipe turns one page at most. On a width of 400, -100 gives 0.25 and turns; -60 gives 0.15
    // and slides back.
    int page = static_cast<int>(std::lround(dragStart_));
    if (moved > kSwipeTurn) ++page;
    if (moved < -kSwipeTurn) --page;
    settleOn(page);
  }
  // Runs for a plain tap too, since the press paused the timer.
  state_._resumeNoticeTimer();
}

void NoticeCarousel::settleOn(int page) {
  animateTo(page, std::chrono::milliseconds(300));
}

}  // namespace app
