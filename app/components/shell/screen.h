#pragma once
// A full-window page of the app (sign-in, dashboard, a settings page). It
// owns the Lifetime its coroutines guard on: when the page is popped or
// replaced its lifetime ends at once, before the widget goes away.
#include <gtkmm.h>

#include "app/runtime/lifetime.h"

namespace app {

class Screen : public Gtk::Box {
 public:
  Screen();
  ~Screen() override;

  Lifetime& lifetime() { return lifetime_; }
  // False once the navigator has taken the page away.
  bool mounted() const { return lifetime_.alive(); }

  // The navigator calls these when the page becomes the top page or stops
  // being it (a page pushed over it, or the page popped).
  virtual void onShown() {}
  virtual void onHidden() {}
  // Asked before a back action (the back key, the top bar's button) pops
  // the page: true when the page holds it back and leaves by itself later,
  // as a page with changes to apply first does.
  virtual bool holdsBack() { return false; }
  // The control that takes the keyboard focus when the page comes in: a
  // form's first field. Without one the page's first control takes it.
  virtual Gtk::Widget* initialFocus() { return nullptr; }
  // A key the focused control left alone, while this is the top page and
  // no sheet covers it (the dashboard's Ctrl+1/2/3): true when taken.
  virtual bool onShortcut(guint /*keyval*/, GdkModifierType /*modifiers*/) { return false; }

 private:
  Lifetime lifetime_;
};

}  // namespace app
