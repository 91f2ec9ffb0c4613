#pragma once
// One open bottom sheet: its scrim and panel, the slide that brings them in
// and out, the value it closes with and the focus to give back afterwards.
// The builder's code gets a SheetHandle that outlives the entry, so a
// coroutine of the sheet that wakes after the sheet is gone reads open() as
// false instead of touching freed memory.
#include <gtkmm.h>

#include <any>
#include <functional>
#include <memory>

#include "app/components/kit/action_area.h"
#include "app/components/kit/animation_controller.h"
#include "app/components/shell/focus_return.h"
#include "app/components/shell/sheet_layer.h"
#include "app/runtime/deferred.h"

namespace app {

class SheetEntry;

// What the builder's code holds: forwards to the entry while it exists.
class SheetControl final : public SheetHandle {
 public:
  explicit SheetControl(SheetEntry& entry) : entry_(&entry) {}
  void close(std::any result = {}) override;
  bool open() const override;
  void focusOnOpen(Gtk::Widget& widget) override;
  void release() { entry_ = nullptr; }

 private:
  SheetEntry* entry_;
};

class SheetEntry {
 public:
  // `closed` runs once the sheet has slid out; it may destroy the entry.
  explicit SheetEntry(std::function<void(SheetEntry&)> closed);
  SheetEntry(const SheetEntry&) = delete;
  SheetEntry& operator=(const SheetEntry&) = delete;
  ~SheetEntry();

  void close(std::any result = {});
  bool open() const { return !closing_; }
  // The widget present() focuses instead of the panel's first control.
  void focusOnOpen(Gtk::Widget& widget);

  // Puts the builder's content into the panel; the builder gets `control`.
  void build(SheetBuilder& builder, SheetControl& control);
  Gtk::Widget& scrim() { return scrim_; }
  Gtk::Widget& panel() { return panel_; }
  // The panel's place inside a layer of this size: as tall as its content
  // wants, at most the layer, pushed down by the part of the slide not run.
  Gdk::Rectangle placement(int width, int height);

  // Slides in and takes the keyboard focus from `window` (remembered): to
  // the widget named by focusOnOpen, else to the panel's first control.
  void present(Gtk::Window* window);
  // Moves the focus one step inside the panel, wrapping at its ends, so Tab
  // never leaves an open sheet.
  void cycleFocus(Gtk::DirectionType direction);
  // Gives the focus back to where it was before the sheet opened, if that
  // widget is still on screen.
  void restoreFocus();

  Deferred<std::any> outcome() const { return outcome_; }
  std::any takeResult() { return std::move(result_); }

 private:
  void applyProgress(double value);

  ActionArea scrim_;
  Gtk::Box scrimFill_;
  Gtk::Box panel_;
  std::unique_ptr<Gtk::Widget> content_;
  Glib::RefPtr<Gtk::GestureMultiPress> scrimTap_;
  AnimationController progress_{panel_};
  std::function<void(SheetEntry&)> closed_;
  SheetControl* control_ = nullptr;
  Deferred<std::any> outcome_;
  std::any result_;
  FocusReturn returnFocus_;
  GWeakRef openFocus_;
  bool presented_ = false;
  bool closing_ = false;
};

}  // namespace app
