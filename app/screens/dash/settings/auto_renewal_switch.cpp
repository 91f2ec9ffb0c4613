#include "app/screens/dash/settings/auto_renewal_switch.h"

#include <cmath>

#include "app/components/theme/theme.h"

namespace app {

namespace {
constexpr int kKnobInset = 3;
constexpr int kKnob = AutoRenewalSwitch::kHeight - 2 * kKnobInset;
}  // namespace

AutoRenewalSwitch::AutoRenewalSwitch(std::function<void(bool on)> onToggle)
    : onToggle_(std::move(onToggle)) {
  track_.set_size_request(kWidth, kHeight);
  track_.signal_draw().connect(sigc::mem_fun(*this, &AutoRenewalSwitch::drawTrack));
  spinner_.set_size_request(12, 12);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  spinner_.set_no_show_all(true);
  face_.add(track_);
  face_.add_overlay(spinner_);
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_END);
  // The track draws in a window of its own, which would take the clicks.
  tap_.set_above_child(true);
  pack_start(tap_, Gtk::PACK_SHRINK);
  Theme::instance().signal_changed().connect(sigc::mem_fun(track_, &Gtk::Widget::queue_draw));
  show_all_children();
  update(std::nullopt, false);
}

void AutoRenewalSwitch::update(std::optional<bool> on, bool busy) {
  on_ = on;
  busy_ = busy;
  // The spinner sits on the knob.
  const bool right = on_.value_or(false);
  spinner_.set_halign(right ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  spinner_.set_margin_start(right ? 0 : kKnobInset + (kKnob - 12) / 2);
  spinner_.set_margin_end(right ? kKnobInset + (kKnob - 12) / 2 : 0);
  spinner_.set_visible(busy_);
  if (busy_) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
  const bool takesTaps = on_.has_value() && !busy_;
  tap_.setOnTap(takesTaps ? Pressable::Callback([this] {
    if (onToggle_ && on_) onToggle_(!*on_);
  })
                          : nullptr);
  tap_.setEnabled(takesTaps);
  tap_.setAccessibleRole(Atk::ROLE_TOGGLE_BUTTON);
  tap_.setChecked(on_.value_or(false));
  tap_.setBusy(busy_);
  track_.queue_draw();
}

bool AutoRenewalSwitch::drawTrack(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const bool right = on_.value_or(false);
  const Color track = right ? scheme.primary
                            : (scheme.dark() ? Color{1, 1, 1, 0.22} : Color{0, 0, 0, 0.18});
  const double r = kHeight / 2.0;
  cr->begin_new_sub_path();
  cr->arc(r, r, r, M_PI / 2, 3 * M_PI / 2);
  cr->arc(kWidth - r, r, r, 3 * M_PI / 2, M_PI / 2);
  cr->close_path();
  cr->set_source_rgba(track.r, track.g, track.b, track.a);
  cr->fill();
  const double knobX = right ? kWidth - kKnobInset - kKnob / 2.0 : kKnobInset + kKnob / 2.0;
  cr->arc(knobX, r, kKnob / 2.0, 0, 2 * M_PI);
  cr->set_source_rgb(1, 1, 1);
  cr->fill();
  return true;
}

}  // namespace app
