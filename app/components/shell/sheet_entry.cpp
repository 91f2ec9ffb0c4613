#include "app/components/shell/sheet_entry.h"

#include <atk/atk.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/components/kit/label_texts.h"
#include "app/components/theme/curves.h"
#include "app/platform/localization.h"

namespace app {

namespace {
constexpr std::chrono::milliseconds kEnter(250);
constexpr std::chrono::milliseconds kLeave(200);
}  // namespace

SheetEntry::SheetEntry(std::function<void(SheetEntry&)> closed)
    : scrim_("common.close", [this] { close(); }),
      panel_(Gtk::ORIENTATION_VERTICAL),
      closed_(std::move(closed)) {
  g_weak_ref_init(&openFocus_, nullptr);

  scrimFill_.get_style_context()->add_class("oc-sheet-scrim");
  scrim_.set_visible_window(false);
  scrim_.add(scrimFill_);
  scrimTap_ = Gtk::GestureMultiPress::create(scrim_);
  scrimTap_->set_button(GDK_BUTTON_PRIMARY);
  scrimTap_->signal_released().connect([this](int, double, double) { close(); });

  panel_.get_style_context()->add_class("oc-sheet");
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(panel_.gobj())), ATK_ROLE_DIALOG);

  progress_.onTick([this](double value) { applyProgress(value); });
  applyProgress(0);
}

void SheetControl::close(std::any result) {
  if (entry_) entry_->close(std::move(result));
}

bool SheetControl::open() const {
  return entry_ && entry_->open();
}

void SheetControl::focusOnOpen(Gtk::Widget& widget) {
  if (entry_) entry_->focusOnOpen(widget);
}

SheetEntry::~SheetEntry() {
  if (control_) control_->release();
  g_weak_ref_clear(&openFocus_);
}

void SheetEntry::focusOnOpen(Gtk::Widget& widget) {
  g_weak_ref_set(&openFocus_, widget.gobj());
}

void SheetEntry::build(SheetBuilder& builder, SheetControl& control) {
  control_ = &control;
  content_ = builder(control);
  if (!content_) throw std::invalid_argument("a sheet builder returned no content");
  panel_.pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
  content_->show();
  panel_.show();
  scrim_.show_all();
  // A dialog is announced by its title: the sheet's first text.
  const auto texts = labelTextList(*content_);
  if (!texts.empty()) panel_.get_accessible()->set_name(texts.front());
}

Gdk::Rectangle SheetEntry::placement(int width, int height) {
  int minimum = 0, natural = 0;
  panel_.get_preferred_height_for_width(width, minimum, natural);
  const int panelHeight = std::min(natural, height);
  const double slide = applyCurve(Curve::EaseOutCubic, progress_.value());
  const int top = height - static_cast<int>(std::lround(slide * panelHeight));
  return Gdk::Rectangle(0, top, width, panelHeight);
}

void SheetEntry::present(Gtk::Window* window) {
  presented_ = true;
  returnFocus_.remember(window);
  auto* chosen = static_cast<GtkWidget*>(g_weak_ref_get(&openFocus_));
  bool focused = false;
  if (chosen != nullptr) {
    focused = gtk_widget_is_ancestor(chosen, GTK_WIDGET(panel_.gobj())) &&
              gtk_widget_get_can_focus(chosen) && gtk_widget_is_sensitive(chosen);
    if (focused) gtk_widget_grab_focus(chosen);
    g_object_unref(chosen);
  }
  if (!focused && !panel_.child_focus(Gtk::DIR_TAB_FORWARD)) {
    // Nothing to focus inside: the panel itself holds the keyboard, so
    // Escape reaches the view and Tab stays here.
    panel_.set_can_focus(true);
    panel_.grab_focus();
  }
  // Nothing paints while the window is hidden: open at once there.
  progress_.forward(panel_.get_mapped() ? kEnter : std::chrono::milliseconds(0));
}

void SheetEntry::close(std::any result) {
  if (closing_) return;
  closing_ = true;
  result_ = std::move(result);
  if (!presented_) return;  // closed while being built: the layer never shows it
  progress_.reverse(panel_.get_mapped() ? kLeave : std::chrono::milliseconds(0), [this] {
    // The callback destroys this entry: run a copy of it.
    auto closed = closed_;
    closed(*this);
  });
}

void SheetEntry::cycleFocus(Gtk::DirectionType direction) {
  if (panel_.child_focus(direction)) return;
  if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD) return;
  // Past the last (or first) widget: start over from the other end. Unsetting
  // the window's focus clears the focus chain the panel would resume from.
  if (auto* window = dynamic_cast<Gtk::Window*>(panel_.get_toplevel())) window->unset_focus();
  panel_.child_focus(direction);
}

void SheetEntry::restoreFocus() {
  returnFocus_.restore();
}

void SheetEntry::applyProgress(double value) {
  scrim_.set_opacity(applyCurve(Curve::EaseOut, value));
  if (auto* layer = panel_.get_parent()) layer->queue_allocate();
}

}  // namespace app
