#pragma once
// The tap target of every card, row and button-like element: while held, the
// child shrinks a little (to 96.5 %) like a physical key, and a completed tap
// calls onTap. Enter and Space on the focused target tap it too.
//
// It is active only with both `enabled` and an onTap; an inactive one has the
// arrow cursor, takes no focus and has no gesture at all, so the rows of an
// ancestor (a pull-to-refresh drag, a sheet) see the pointer untouched.
//
// Assistive tools see what a GTK button shows them: a role (a push button
// unless the owner says otherwise), a "click" action that taps, a name, a
// description and the states the owner sets (accessible_face.h).
#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/accessible_face.h"
#include "app/components/kit/animation_controller.h"

namespace app {

class Pressable : public Gtk::EventBox, public AccessibleFace {
 public:
  using Callback = std::function<void()>;

  // The GType name every Pressable is made with, subclasses too (they pass
  // it to Glib::ObjectBase, a virtual base): the type carries the accessible.
  static constexpr const char* kTypeName = "OcPressable";

  Pressable(Gtk::Widget& child, Callback onTap, bool enabled = true);
  ~Pressable() override;

  // New values from the owner (a row that starts or stops loading). Turning
  // inactive while held lets the child grow back to full size.
  void setOnTap(Callback onTap);
  void setEnabled(bool enabled);
  bool active() const override { return enabled_ && onTap_ != nullptr; }

  // The size the child is drawn at: 1 at rest, 0.965 fully pressed.
  double scale() const;

  // The name assistive tools and UI tests find it by; without one, the texts
  // of the labels inside, joined by spaces, as they read now. With a name,
  // the other label texts become the description (a tile's "off" under its
  // title), unless the owner sets one.
  void setAccessibleName(const Glib::ustring& name);
  // A name that is a translation key's text, again after every change of
  // language (icon-only targets have no label to follow).
  void setAccessibleNameKey(std::string key);
  void setAccessibleDescription(const Glib::ustring& description);
  Glib::ustring accessibleName() override;
  Glib::ustring accessibleDescription() override;

  // What it is to assistive tools: Atk::ROLE_TOGGLE_BUTTON, ROLE_RADIO_BUTTON,
  // ROLE_PAGE_TAB, ROLE_LIST_ITEM …; a push button until set.
  void setAccessibleRole(Atk::Role role);
  // A toggle's or radio item's value; checkable from the first call on.
  void setChecked(bool checked);
  std::optional<bool> checked() const override { return checked_; }
  // The current tab, the chosen row; selectable from the first call on.
  void setSelected(bool selected);
  std::optional<bool> selected() const override { return selected_; }
  // Working on the last tap (a switch that is switching).
  void setBusy(bool busy);
  bool busy() const override { return busy_; }

  // Taps as Enter does, press animation included; false (and nothing
  // happens) while inactive. What the accessible's action runs.
  bool tapByKey() override;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_realize() override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void applyActiveState();
  void applyCursor();
  void notifyName();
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
  std::optional<std::string> accessibleNameKey_;
  std::optional<Glib::ustring> accessibleDescription_;
  std::optional<bool> checked_;
  std::optional<bool> selected_;
  bool busy_ = false;
  sigc::connection languageChanged_;
};

// Makes `members` one group of radio items to assistive tools (each is a
// member of the others' group), the segments of a picker; the owner keeps
// the chosen one checked.
void makeRadioGroup(const std::vector<Pressable*>& members);

}  // namespace app
