#pragma once
// The strip above a pull-to-refresh list that tells where a pull stands:
// "pull to refresh", "release to refresh", a spinner while refreshing, the
// outcome, and the time of the last successful refresh. It is as tall as the
// list has been pulled, its content sitting at its bottom edge and cut off
// above, so it seems to come out from under the list's top edge.
#include <gtkmm.h>

#include "app/components/kit/icon.h"

namespace app {

enum class RefreshState { Idle, Pulling, Armed, Refreshing, Done, Failed };

class PullIndicator : public Gtk::Bin {
 public:
  PullIndicator();

  void setRevealedHeight(int height);
  int revealedHeight() const { return height_; }
  void setState(RefreshState state);
  // "" hides the line.
  void setLastUpdate(const Glib::ustring& time);

  Glib::ustring statusText() const { return status_.get_text(); }
  Glib::ustring lastUpdateText() const;

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void retranslate();

  int height_ = 0;
  RefreshState state_ = RefreshState::Idle;
  Glib::ustring lastUpdate_;
  Gtk::Box face_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box statusRow_{Gtk::ORIENTATION_HORIZONTAL};
  Icon icon_;
  Gtk::Spinner spinner_;
  Gtk::Label status_;
  Gtk::Label time_;
};

}  // namespace app
