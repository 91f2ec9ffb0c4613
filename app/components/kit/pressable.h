#pragma once
// The tap target of every card, row and button-like element: while held, the
// child shrinks a little (to 96.5 %) like a physical key, and a completed tap
// calls onTap. Enter and Space on the focused target tap it too.
//
// It is active only with both `enabled` and an onTap; an inactive one has the
// arrow cursor, takes no focus and has no gesture at all, so the rows of an
// ancestor (a pull-to-refresh drag, a sheet) see the pointer untouched.
#include <gtkmm.h>

#include <functional>
#include <optional>

#include "app/components/kit/animation_controller.h"

namespace app {

class Pressable : public Gtk::EventBox {
 public:
  using Callback = std::function<void()>;

  Pressable(Gtk::Widget& child, Callback onTap, bool enabled = true);
  ~Pressable() override;

  // New values from the owner (a row that starts or stops loading). Turning
  // inactive while held lets the child grow back to full size.
  void setOnTap(Callback onTap);
  void setEnabled(bool enabled);
  bool active() const { return enabled_ && onTap_ != nullptr; }

  // The size the child is drawn at: 1 at rest, 0.965 fully pressed.
  double scale() const;

  // The name assistive tools and UI tests find it by; without one, the texts
  // of the labels inside, joined by spaces.
  void setAccessibleName(const Glib::ustring& name);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_realize() override;
  void on_map() override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void applyActiveState();
  void applyCursor();
  void applyAccessibleName();
  void onPressBegin(double x, double y);
  void onPressEnd(double dx, double dy);
  void release();
  void tap();

  Callback onTap_;
  bool enabled_;
  AnimationController press_;
  Glib::RefPtr<Gtk::GestureDrag> gesture_;
  bool pressed_ = false;
  double pressX_ = 0, pressY_ = 0;
  std::optional<Glib::ustring> accessibleName_;
};

}  // namespace app
