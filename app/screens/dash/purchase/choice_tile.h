#pragma once
// A tappable rounded surface that shows whether it is the chosen one among
// its kind: the period chips (filled with the primary colour when chosen)
// and the payment-method rows (tinted and outlined in it). The owner puts
// its labels into content() and re-colours them in setSelected's wake.
#include <gtkmm.h>

#include <functional>
#include <vector>
#include <memory>

#include "app/components/kit/pressable.h"

namespace app {

class ChoiceTile : public Gtk::Box {
 public:
  enum class Marking { Filled, Outlined };

  ChoiceTile(Marking marking, double radius, int paddingX, int paddingY,
             const Glib::ustring& accessibleName, std::function<void()> onTap);

  // Where the owner's content goes, inset by the padding from the edge.
  Gtk::Box& content() { return content_; }
  void setSelected(bool selected);

 private:
  class Surface : public Gtk::Box {
   public:
    explicit Surface(const ChoiceTile& tile) : tile_(tile) {}

   protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

   private:
    const ChoiceTile& tile_;
  };

  Marking marking_;
  double radius_;
  bool selected_ = false;
  Surface surface_{*this};
  Gtk::Box content_;
  std::unique_ptr<Pressable> pressable_;
};

// Puts `tiles` into `grid` as equal cells, three to a row, 10 apart. The
// tiles take the taps; their cells are only places.
void fillChipGrid(Gtk::FlowBox& grid, const std::vector<ChoiceTile*>& tiles);

}  // namespace app
