/*
 * Builds one toast from nested widgets and drives its appearance from a single progress value.
 * enter() runs that value up and starts the display timer; the timer or a tap then calls leave(),
 * which runs it back down and hands the card to the owner's callback. Each tick sets the entry's
 * opacity and asks the parent layer to allocate again. That allocation comes back through
 * placement(), which turns the same progress value into the slide.
 */
#include "app/components/shell/toast_card.h"

#include <atk/atk.h>

#include <cmath>

#include "app/components/theme/curves.h"
#include "app/components/theme/theme.h"

namespace app {

namespace {

constexpr std::chrono::milliseconds kEnter(260);
constexpr std::chrono::milliseconds kLeave(200);
// The card's place below the top, and the room its shadow (4 down, blur 16)
// needs inside the entry, which clips it.
constexpr int kTop = 12;
constexpr int kSide = 20;
// 4 down plus 16 of blur makes 20 below the card; above it the shadow reaches 16 - 4 = 12, which
// kTop just covers.
constexpr int kShadowBelow = 20;

const char* iconFor(ToastType type) {
  switch (type) {
    case ToastType::Success:
      return "check_circle";
    case ToastType::Error:
      return "error";
    case ToastType::Info:
      return "info";
  }
  return "info";
}

const char* classFor(ToastType type) {
  switch (type) {
    case ToastType::Success:
      return "oc-toast-success";
    case ToastType::Error:
      return "oc-toast-error";
    case ToastType::Info:
      return "oc-toast-info";
  }
  return "oc-toast-info";
}

}  // namespace

ToastCard::ToastCard(const std::string& message, ToastType type, std::chrono::milliseconds duration,
                     std::function<void(ToastCard&)> gone)
    : card_(Gtk::ORIENTATION_HORIZONTAL, 10),
      icon_(iconFor(type), 18),
      text_(message, 3, 1.3),
      duration_(duration),
      gone_(std::move(gone)) {
  text_.set_hexpand(true);
  text_.set_valign(Gtk::ALIGN_CENTER);

  card_.get_style_context()->add_class("oc-toast");
  card_.get_style_context()->add_class(classFor(type));
  card_.pack_start(icon_, Gtk::PACK_SHRINK);
  card_.pack_start(text_, Gtk::PACK_EXPAND_WIDGET);

  // Without a visible window the event box takes input but paints no background. The margins lie
  // outside its input area.
  hit_.set_visible_window(false);
  hit_.set_margin_start(kSide);
  hit_.set_margin_end(kSide);
  hit_.set_margin_top(kTop);
  hit_.set_margin_bottom(kShadowBelow);
  hit_.add(card_);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(hit_.gobj()));
  atk_object_set_name(accessible, message.c_str());
  atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);

  tap_ = Gtk::GestureMultiPress::create(hit_);
  tap_->set_button(GDK_BUTTON_PRIMARY);
  tap_->signal_released().connect([this](int, double, double) { leave(); });

  entry_.pack_start(hit_);
  entry_.get_style_context()->add_class("oc-toast-entry");
  entry_.show_all();

  progress_.onTick([this](double value) { applyProgress(value); });
  // Sets the starting state by hand, so the entry is already transparent before the first tick.
  applyProgress(0);
  followBrightness();
  themeChanged_ = Theme::instance().signal_changed().connect([this] { followBrightness(); });
}

// The theme lives as long as the program and its slot holds this pointer, so a connection left
// open would call into a destroyed card.
ToastCard::~ToastCard() {
  themeChanged_.disconnect();
}

Gdk::Rectangle ToastCard::placement(int width) {
  int minimum = 0, natural = 0;
  entry_.get_preferred_height_for_width(width, minimum, natural);
  int cardMinimum = 0, cardHeight = 0;
  // Measured without the side margins: at width 360 the card's height is the one it needs at 320.
  card_.get_preferred_height_for_width(std::max(0, width - 2 * kSide), cardMinimum, cardHeight);
  const double slide = applyCurve(Curve::EaseOutCubic, progress_.value());
  // At progress 0 a card 60 high puts the entry at y = -60. Its lowest 12 pixels still lie inside
  // the layer then, because of kTop, but the opacity is 0.
  const int offset = static_cast<int>(std::lround((1 - slide) * cardHeight));
  return Gdk::Rectangle(0, -offset, width, std::max(minimum, natural));
}

void ToastCard::enter() {
  // Nothing paints while the window is hidden, so the animation would never
  // end there; the timer runs either way.
  progress_.forward(entry_.get_mapped() ? kEnter : std::chrono::milliseconds(0));
  // The display time counts from here, so it includes the 260 ms entrance.
  timer_.start(duration_, [this] { leave(); });
}

void ToastCard::leave() {
  // The timer and a tap can both lead here; the flag keeps the second from starting the way out
  // again.
  if (leaving_) return;
  leaving_ = true;
  timer_.cancel();
  // Backwards from wherever the entrance is, so a tap while it is still
  // sliding in turns it round at once.
  progress_.reverse(entry_.get_mapped() ? kLeave : std::chrono::milliseconds(0), [this] {
    // The callback destroys this card: run a copy of it.
    auto gone = gone_;
    gone(*this);
  });
}

void ToastCard::applyProgress(double value) {
  entry_.set_opacity(applyCurve(Curve::EaseOut, value));
  // The slide is a position, so a redraw alone would not move the card. There is no parent yet
  // when the constructor calls this.
  if (auto* layer = entry_.get_parent()) layer->queue_allocate();
}

// Runs on each step of a theme fade; adding a class already present, or removing an absent one,
// changes nothing.
void ToastCard::followBrightness() {
  auto style = card_.get_style_context();
  if (Theme::instance().brightness() == Brightness::Dark) {
    style->add_class("oc-dark");
  } else {
    style->remove_class("oc-dark");
  }
}

}  // namespace app
