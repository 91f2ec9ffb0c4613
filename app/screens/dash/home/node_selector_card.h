#pragma once
// The home tab's node card: which node (or automatic group, and the member
// it uses) carries the traffic, and how fast it answers. Dimmed and inert
// until the core runs and its selector group has answered; a tap opens the
// node picker. It follows the engine's connection, selection and
// subscription, and of the latencies only those of the node it shows.
#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/app_card.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/icon_badge.h"
#include "app/components/kit/pressable.h"
#include "app/components/kit/signal_bars.h"
#include "app/screens/activity_spinner.h"

namespace app {

class HomePageState;

class NodeSelectorCard : public Gtk::Box {
 public:
  NodeSelectorCard(HomePageState& state, double s);

  // Redraws from the engine's state.
  void update();
  // How often it redrew: a latency answer for another node must not count.
  int redraws() const { return redraws_; }

  // What the card shows, for tests and assistive tools.
  Glib::ustring upperLine() const { return upper_.get_text(); }
  Glib::ustring mainLine() const { return main_.get_text(); }
  bool waiting() const;
  bool tappable() const { return pressable_->active(); }
  SignalBars& signalBars() { return bars_; }
  Pressable& pressable() { return *pressable_; }

 private:
  // Redraws when `tags` change what the card shows.
  void onLatencies(const std::vector<std::string>& tags);

  HomePageState& state_;
  double s_;
  int redraws_ = 0;
  std::optional<std::int64_t> shownLatency_;
  bool shownLoading_ = false;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  IconBadge badge_;
  Icon globe_;
  ActivitySpinner spinner_;
  Gtk::Box texts_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label upper_, main_;
  Gtk::Box trailing_{Gtk::ORIENTATION_HORIZONTAL};
  SignalBars bars_;
  Icon chevron_;
  std::unique_ptr<AppCard> card_;
  std::unique_ptr<Pressable> pressable_;
};

}  // namespace app
