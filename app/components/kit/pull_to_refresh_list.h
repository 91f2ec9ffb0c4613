#pragma once
// A scrolling list that reloads when pulled down past its top: with the mouse
// wheel or touchpad (scrolling up while already at the top), or by dragging
// the list down with the pointer. F5 and Ctrl+R reload it too, while it is
// on screen. The strip above the rows tells where the pull stands and when
// the list was last refreshed; a refresh asked for while one runs is dropped.
#include <gtkmm.h>

#include <functional>

#include "app/components/kit/pull_indicator.h"
#include "app/runtime/lifetime.h"
#include "app/runtime/task.h"
#include "app/runtime/timer.h"

namespace app {

class PullToRefreshList : public Gtk::ScrolledWindow {
 public:
  // Completes with whether the reload succeeded.
  using Refresh = std::function<Task<bool>()>;

  explicit PullToRefreshList(Refresh onRefresh);
  ~PullToRefreshList() override;

  // Where the rows go.
  Gtk::Box& content() { return content_; }
  // With no more to load, the list ends with "no more".
  void setHasMore(bool hasMore);

  // Reloads as a pull would; does nothing while a reload runs.
  void refresh();

  RefreshState state() const { return state_; }
  const PullIndicator& indicator() const { return indicator_; }

 protected:
  bool on_scroll_event(GdkEventScroll* event) override;
  void on_map() override;
  void on_unmap() override;

 private:
  Task<void> run();
  void setPull(double distance);
  void release();
  void setState(RefreshState state);
  bool atTop() const;
  bool busy() const { return state_ == RefreshState::Refreshing; }
  void retranslate();
  bool onKeyPress(GdkEventKey* event);
  void onDragBegin(double x, double y);
  void onDragUpdate(double dx, double dy);

  Refresh onRefresh_;
  RefreshState state_ = RefreshState::Idle;
  double pull_ = 0;
  bool dragging_ = false;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  PullIndicator indicator_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label noMore_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  Timer wheelSettled_;
  Timer outcomeShown_;
  sigc::connection keys_;
  Lifetime lifetime_;
};

}  // namespace app
