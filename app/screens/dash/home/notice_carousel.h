#pragma once
// The notices at the top of the home tab: a one-line strip of cards that
// turns by itself (the controller's 4-second timer), can be dragged to the
// next or previous notice, and opens a notice when tapped; page dots below
// when there are two or more. A pointer held on it, or the mouse over it,
// pauses the turning; leaving resumes it 3 seconds later.
#include <gtkmm.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/components/kit/animation_controller.h"
#include "app/components/kit/arrow_key_group.h"
#include "app/screens/dash/home/page_dots.h"

namespace app {

class HomePageState;

class NoticeCarousel : public Gtk::Box {
 public:
  NoticeCarousel(HomePageState& state, double s);
  ~NoticeCarousel() override;

  // Rebuilds the pages from the state's notices.
  void update();
  // Moves the strip to `page` over `duration` (ease-in-out).
  void animateTo(int page, std::chrono::milliseconds duration);
  // The page shown now (fractional while moving).
  double position() const;
  PageDots* dots() { return dots_.get(); }
  Gtk::Widget& strip() { return strip_; }

 private:
  struct Page;

  void rebuild();
  void layoutPages();
  void setPosition(double position);
  void onDragBegin(double x, double y);
  void onDragUpdate(double dx, double dy);
  void onDragEnd(double dx, double dy);
  void settleOn(int page);

  HomePageState& state_;
  double s_;
  std::vector<nlohmann::json> shown_;  // the notices the pages were built from
  Gtk::EventBox stripBox_;
  Gtk::Layout strip_;
  std::vector<std::unique_ptr<Page>> pages_;
  std::unique_ptr<PageDots> dots_;
  AnimationController move_;
  double from_ = 0, to_ = 0, position_ = 0, dragStart_ = 0;
  bool dragged_ = false;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  // One Tab stop, on the notice shown; Left and Right turn the pages.
  std::unique_ptr<ArrowKeyGroup> keys_;
  sigc::connection sized_, relayout_, focusInside_;
};

}  // namespace app
