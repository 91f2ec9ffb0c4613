#pragma once
// The auto-renewal switch: a 44 × 26 track, primary when on and grey when
// off, with a round knob at the right when on. While a change is sent the
// knob holds a small spinner and the switch takes no taps; it takes none
// either while the value is still unknown.
#include <gtkmm.h>

#include <functional>
#include <optional>

#include "app/components/kit/pressable.h"

namespace app {

class AutoRenewalSwitch : public Gtk::Box {
 public:
  static constexpr int kWidth = 44, kHeight = 26;

  // `onToggle` gets the value asked for (the opposite of the shown one).
  explicit AutoRenewalSwitch(std::function<void(bool on)> onToggle);

  void update(std::optional<bool> on, bool busy);
  std::optional<bool> on() const { return on_; }
  bool busy() const { return busy_; }
  Pressable& target() { return tap_; }

 private:
  bool drawTrack(const Cairo::RefPtr<Cairo::Context>& cr);

  Gtk::Overlay face_;
  Gtk::DrawingArea track_;
  Gtk::Spinner spinner_;
  std::function<void(bool)> onToggle_;
  std::optional<bool> on_;
  bool busy_ = false;
  Pressable tap_{face_, nullptr, false};
};

}  // namespace app
