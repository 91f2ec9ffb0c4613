#pragma once
// The plans page's two-segment switch between recurring plans and traffic
// packs: a full-width rounded track whose highlight slides to the chosen
// segment in 220 ms.
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/components/kit/animation_controller.h"
#include "app/components/kit/pressable.h"

namespace app {

class PlanKindSwitch : public Gtk::Overlay {
 public:
  static constexpr int kHeight = 40;

  // `onSelect` gets the tapped segment's index (0 recurring, 1 packs).
  PlanKindSwitch(int selected, std::function<void(int index)> onSelect);
  ~PlanKindSwitch() override;

  // Slides the highlight to `index` (the owner took a tap).
  void select(int index);
  int selected() const { return selected_; }
  // Where the highlight is now, in segments from the left (0 … 1).
  double highlightPosition() const;
  Pressable& segment(int index) { return *segments_.at(index); }

 private:
  bool drawTrack(const Cairo::RefPtr<Cairo::Context>& cr);
  void retranslate();
  void restyle();

  std::function<void(int)> onSelect_;
  int selected_;
  double from_, to_;
  Gtk::DrawingArea track_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<std::unique_ptr<Gtk::Label>> labels_;
  std::vector<std::unique_ptr<Pressable>> segments_;
  AnimationController slide_;
};

}  // namespace app
