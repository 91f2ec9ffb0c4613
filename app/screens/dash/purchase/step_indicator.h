#pragma once
// Where a selling sheet stands: "plan info" (or "amount"), an arrow,
// "order info". Each step
// is a small filled circle and its label: the current step's number on the
// primary colour with a bold label, a finished step a check on green, a
// step still ahead its number on grey. It does not react to taps.
#include <gtkmm.h>

#include <array>

#include "app/components/kit/icon.h"

namespace app {

class StepIndicator : public Gtk::Box {
 public:
  // The first step's label key; the second is "purchase.order_info".
  explicit StepIndicator(const char* firstLabelKey = "purchase.plan_info");

  // 0 or 1; also takes the colours of the current theme.
  void setStep(int step);

 private:
  struct Chip {
    int number = 1;
    Gtk::Box row{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::DrawingArea dot;
    Gtk::Label label;
  };

  bool drawDot(const Cairo::RefPtr<Cairo::Context>& cr, Chip& chip);

  int step_ = 0;
  std::array<Chip, 2> chips_;
  Icon arrow_;
};

}  // namespace app
