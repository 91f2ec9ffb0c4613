/*
 * Draws a status strip whose height is dictated from outside: setRevealedHeight() stores the
 * height that both preferred-height methods report, and the layout pass it queues leads to
 * on_size_allocate(), which places the content against the bottom edge. setState() swaps icon and
 * spinner, then ends in retranslate(), the one place that writes the label texts, as do a new time
 * and a language change. Height and state are independent here, so the owner has to keep them in
 * step.
 */
#include "app/components/kit/pull_indicator.h"

#include "app/platform/localization.h"

namespace app {

namespace {
constexpr int kIconSize = 20;
constexpr int kSpinnerSize = 18;
constexpr int kRowSpacing = 8;
constexpr int kFacePadding = 10;

const char* statusKey(RefreshState state) {
  switch (state) {
    case RefreshState::Idle:
    case RefreshState::Pulling:
      return "common.pull_refresh";
    case RefreshState::Armed:
      return "common.release_refresh";
    case RefreshState::Refreshing:
      return "common.refreshing";
    case RefreshState::Done:
      return "common.refresh_done";
    case RefreshState::Failed:
      return "common.refresh_failed";
  }
  return "common.pull_refresh";
}

const char* statusIcon(RefreshState state) {
  switch (state) {
    case RefreshState::Armed:
      return "arrow_upward";
    case RefreshState::Done:
      return "done";
    case RefreshState::Failed:
      return "error_outline";
    default:
      return "arrow_downward";
  }
}
}  // namespace

PullIndicator::PullIndicator() : icon_("arrow_downward", kIconSize) {
  set_has_window(false);
  get_style_context()->add_class("oc-pull-indicator");
  status_.get_style_context()->add_class("oc-pull-status");
  time_.get_style_context()->add_class("oc-pull-time");
  icon_.get_style_context()->add_class("oc-muted");
  spinner_.set_size_request(kSpinnerSize, kSpinnerSize);

  statusRow_.set_spacing(kRowSpacing);
  statusRow_.set_halign(Gtk::ALIGN_CENTER);
  statusRow_.pack_start(icon_, Gtk::PACK_SHRINK);
  statusRow_.pack_start(spinner_, Gtk::PACK_SHRINK);
  statusRow_.pack_start(status_, Gtk::PACK_SHRINK);
  face_.set_margin_top(kFacePadding);
  face_.set_margin_bottom(kFacePadding);
  face_.pack_start(statusRow_, Gtk::PACK_SHRINK);
  face_.pack_start(time_, Gtk::PACK_SHRINK);
  add(face_);
  face_.show_all();
  time_.hide();

  Localization::instance().signal_changed().connect(
      sigc::mem_fun(*this, &PullIndicator::retranslate));
  setState(RefreshState::Idle);
}

void PullIndicator::setRevealedHeight(int height) {
  if (height == height_) return;
  height_ = height;
  queue_resize();
}

void PullIndicator::setState(RefreshState state) {
  // Stored first, because retranslate() at the end picks the status text from state_.
  state_ = state;
  const bool busy = state == RefreshState::Refreshing;
  icon_.set_visible(!busy);
  spinner_.set_visible(busy);
  if (busy) {
    spinner_.start();
  } else {
    spinner_.stop();
    icon_.setName(statusIcon(state));
  }
  retranslate();
}

void PullIndicator::setLastUpdate(const Glib::ustring& time) {
  // Keeps the bare time, not the finished line, so that a language change can rebuild the words
  // around it.
  lastUpdate_ = time;
  retranslate();
}

Glib::ustring PullIndicator::lastUpdateText() const {
  // The label keeps its old text when an empty time hides it, so its visibility decides.
  return time_.get_visible() ? time_.get_text() : Glib::ustring();
}

void PullIndicator::retranslate() {
  status_.set_text(tr(statusKey(state_)));
  time_.set_visible(!lastUpdate_.empty());
  if (!lastUpdate_.empty()) time_.set_text(tr("common.last_update") + " " + lastUpdate_.raw());
}

void PullIndicator::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Minimum equals natural, so the strip asks for exactly the pulled height, even 0, however tall
  // its content is.
  minimum = natural = height_;
}

void PullIndicator::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = height_;
}

void PullIndicator::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  int faceMinimum = 0, faceNatural = 0;
  // The face gets its full natural height even when the strip is lower: with 30 revealed and a
  // face 50 tall, it starts 20 above the strip.
  face_.get_preferred_height_for_width(allocation.get_width(), faceMinimum, faceNatural);
  // Bottom-aligned: what does not fit sticks out above and is cut off.
  Gtk::Allocation face(allocation.get_x(),
                       allocation.get_y() + allocation.get_height() - faceNatural,
                       allocation.get_width(), faceNatural);
  face_.size_allocate(face);
}

bool PullIndicator::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (height_ <= 0) return false;
  cr->save();
  // Without this clip the part of the face above the strip would paint over whatever lies there.
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->clip();
  Gtk::Bin::on_draw(cr);
  cr->restore();
  return false;
}

}  // namespace app
