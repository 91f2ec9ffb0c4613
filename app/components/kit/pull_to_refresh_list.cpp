#include "app/components/kit/pull_to_refresh_list.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <exception>

#include "app/platform/localization.h"
#include "app/services/log/app_logger.h"

namespace app {

namespace {
// A pull this far (in pixels) reloads on release.
constexpr double kArmDistance = 80;
constexpr double kMaxPull = 140;
// One wheel notch (one unit of smooth scrolling) pulls this far.
constexpr double kPullPerScrollUnit = 40;
// A pointer drag moves the strip half as far as the pointer: the list resists.
constexpr double kDragResistance = 0.5;
// Past this the drag is a pull, and taps on the rows under it are cancelled.
constexpr double kClaimDistance = 8;
// Lower than the arming distance, so an armed strip shrinks to this height on release and keeps it
// until the outcome has been shown.
constexpr int kRefreshingHeight = 64;
// A wheel has no "let go": the pull ends when the wheel has rested this long.
constexpr auto kWheelSettle = std::chrono::milliseconds(250);
constexpr auto kOutcomeShown = std::chrono::milliseconds(1000);

// Pointer drags that belong to something else: a scroll bar's slider, text
// selection in a field.
bool startsOnOwnDragWidget(GtkWidget* target, GtkWidget* list) {
  // The press may land deep inside such a widget, so its ancestors are checked too, up to the
  // list. The list's own scroll bars are its children and are found this way. A null target counts
  // as no such widget.
  for (GtkWidget* w = target; w && w != list; w = gtk_widget_get_parent(w)) {
    if (GTK_IS_RANGE(w) || GTK_IS_ENTRY(w) || GTK_IS_TEXT_VIEW(w)) return true;
  }
  return false;
}
}  // namespace

PullToRefreshList::PullToRefreshList(Refresh onRefresh) : onRefresh_(std::move(onRefresh)) {
  get_style_context()->add_class("oc-pull-list");
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_NONE);

  noMore_.get_style_context()->add_class("oc-list-footer");
  retranslate();
  Localization::instance().signal_changed().connect(
      sigc::mem_fun(*this, &PullToRefreshList::retranslate));

  column_.pack_start(indicator_, Gtk::PACK_SHRINK);
  column_.pack_start(content_, Gtk::PACK_SHRINK);
  column_.pack_start(noMore_, Gtk::PACK_SHRINK);
  add(column_);
  // GTK wraps a child that cannot scroll by itself in a viewport, which brings its own frame.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(get_child())) {
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
  }
  column_.show();
  indicator_.show();
  content_.show();

  drag_ = Gtk::GestureDrag::create(*this);
  drag_->set_button(GDK_BUTTON_PRIMARY);
  // Before the rows: a pull that starts on a tappable row still pulls.
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_begin().connect(sigc::mem_fun(*this, &PullToRefreshList::onDragBegin));
  drag_->signal_drag_update().connect(sigc::mem_fun(*this, &PullToRefreshList::onDragUpdate));
  drag_->signal_drag_end().connect([this](double, double) {
    // Denied drags, and drags overtaken by a refresh, have the flag cleared and must not release
    // anything.
    if (!dragging_) return;
    dragging_ = false;
    release();
  });
  drag_->signal_cancel().connect([this](GdkEventSequence*) {
    if (!dragging_) return;
    dragging_ = false;
    // A cancelled drag collapses the strip without reloading, even when it was armed.
    setPull(0);
  });
}

PullToRefreshList::~PullToRefreshList() {
  keys_.disconnect();
}

void PullToRefreshList::retranslate() {
  noMore_.set_text(tr("common.no_more"));
}

void PullToRefreshList::setHasMore(bool hasMore) {
  noMore_.set_visible(!hasMore);
}

void PullToRefreshList::refresh() {
  if (busy()) return;
  detach(run());
}

Task<void> PullToRefreshList::run() {
  auto alive = lifetime_.guard();
  // Ends whatever could still change the state during the reload. A leftover outcome timer would
  // set Idle, hiding the strip and letting a second reload start; a drag still held when F5 is
  // pressed would set Pulling over Refreshing.
  wheelSettled_.cancel();
  outcomeShown_.cancel();
  dragging_ = false;
  setState(RefreshState::Refreshing);
  bool succeeded = false;
  try {
    Task<bool> reload = onRefresh_();
    succeeded = co_await reload;
  } catch (const std::exception& e) {
    appLogger.warning(std::string("[Refresh] reload failed: ") + e.what());
  }
  // The list may be destroyed while the reload is awaited, so no member is touched between the
  // await and this check. A reload that throws a standard exception arrives here as failed.
  if (!alive) co_return;
  if (succeeded) indicator_.setLastUpdate(Glib::DateTime::create_now_local().format("%H:%M"));
  setState(succeeded ? RefreshState::Done : RefreshState::Failed);
  outcomeShown_.start(kOutcomeShown, [this] { setState(RefreshState::Idle); });
}

void PullToRefreshList::setState(RefreshState state) {
  state_ = state;
  indicator_.setState(state);
  switch (state) {
    case RefreshState::Idle:
      pull_ = 0;
      indicator_.setRevealedHeight(0);
      break;
    case RefreshState::Refreshing:
    case RefreshState::Done:
    case RefreshState::Failed:
      // The strip now has a fixed height, so the pull distance no longer describes it and the next
      // pull counts from 0.
      pull_ = 0;
      indicator_.setRevealedHeight(kRefreshingHeight);
      break;
    case RefreshState::Pulling:
    case RefreshState::Armed:
      break;
  }
}

void PullToRefreshList::setPull(double distance) {
  outcomeShown_.cancel();  // a new pull replaces the last outcome
  // From 0, one wheel notch gives 40 and Pulling, a second gives 80 and Armed, and a fourth stops
  // at 140 instead of 160. Scrolling back down lowers the value, and reaching 0 ends the pull.
  pull_ = std::clamp(distance, 0.0, kMaxPull);
  indicator_.setRevealedHeight(static_cast<int>(pull_));
  if (pull_ <= 0) {
    setState(RefreshState::Idle);
  } else {
    setState(pull_ >= kArmDistance ? RefreshState::Armed : RefreshState::Pulling);
  }
}

void PullToRefreshList::release() {
  wheelSettled_.cancel();
  if (state_ == RefreshState::Armed) {
    refresh();
  } else if (state_ == RefreshState::Pulling) {
    setPull(0);
  }
}

bool PullToRefreshList::atTop() const {
  auto adjustment = const_cast<PullToRefreshList*>(this)->get_vadjustment();
  // A list too short to scroll rests at its lower bound, so it can be pulled as well.
  return adjustment->get_value() <= adjustment->get_lower();
}

bool PullToRefreshList::on_scroll_event(GdkEventScroll* event) {
  double dy = 0;
  if (event->direction == GDK_SCROLL_SMOOTH) {
    dy = event->delta_y;
  } else if (event->direction == GDK_SCROLL_UP) {
    dy = -1;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    dy = 1;
  }
  const bool pulling = state_ == RefreshState::Pulling || state_ == RefreshState::Armed;
  const bool startsPull = state_ == RefreshState::Idle && dy < 0 && atTop();
  // Once a pull is under way, scrolling down also stays here and shrinks it instead of moving the
  // rows. During a reload, a pointer drag or a shown outcome, the list scrolls normally.
  if (busy() || dragging_ || !(pulling || startsPull)) {
    return Gtk::ScrolledWindow::on_scroll_event(event);
  }
  setPull(pull_ - dy * kPullPerScrollUnit);
  // A touchpad says when the fingers lift; a wheel only stops turning.
  if (gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(event))) {
    release();
  } else if (state_ != RefreshState::Idle) {
    wheelSettled_.start(kWheelSettle, [this] { release(); });
  }
  return true;
}

void PullToRefreshList::onDragBegin(double, double) {
  GdkEvent* event = gtk_get_current_event();
  GtkWidget* target = event ? gtk_get_event_widget(event) : nullptr;
  if (event) gdk_event_free(event);
  if (busy() || !atTop() || startsOnOwnDragWidget(target, GTK_WIDGET(gobj()))) {
    drag_->set_state(Gtk::EVENT_SEQUENCE_DENIED);
    return;
  }
  dragging_ = true;
}

void PullToRefreshList::onDragUpdate(double, double dy) {
  if (!dragging_) return;
  // The claim distance is compared after halving, so the pointer must travel more than 16 pixels
  // to claim the drag, and 160 to arm it.
  const double distance = dy * kDragResistance;
  if (distance > kClaimDistance) drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
  setPull(distance);
}

void PullToRefreshList::on_map() {
  Gtk::ScrolledWindow::on_map();
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    // After the window's own handling: a focused control that takes the
    // key keeps it, and the shell, connected before any list, holds every
    // key back while a sheet covers the page.
    keys_ = window->signal_key_press_event().connect(
        sigc::mem_fun(*this, &PullToRefreshList::onKeyPress), true);
  }
}

void PullToRefreshList::on_unmap() {
  keys_.disconnect();
  Gtk::ScrolledWindow::on_unmap();
}

bool PullToRefreshList::onKeyPress(GdkEventKey* event) {
  // The mask drops lock keys such as Caps Lock, which would otherwise make the comparisons below
  // fail.
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const bool f5 = event->keyval == GDK_KEY_F5 && modifiers == 0;
  const bool ctrlR =
      (event->keyval == GDK_KEY_r || event->keyval == GDK_KEY_R) && modifiers == GDK_CONTROL_MASK;
  if (!f5 && !ctrlR) return false;
  refresh();
  return true;
}

}  // namespace app
