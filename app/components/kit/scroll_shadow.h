#pragma once
// Fading edges over a scrolling list: a 40-high gradient into the page
// colour along the top while there is content above the viewport, and along
// the bottom while there is content below. The edges let the pointer through.
#include <gtkmm.h>

#include "app/components/theme/color.h"

namespace app {

class ScrollShadow : public Gtk::Overlay {
 public:
  // `list` is managed; its vertical adjustment is followed until this goes.
  // `color` is the background the list fades into.
  ScrollShadow(Gtk::ScrolledWindow& list, const Color& color);
  ~ScrollShadow() override;

  bool topShown() const { return top_.shown(); }
  bool bottomShown() const { return bottom_.shown(); }
  void setColor(const Color& color);

 private:
  class Edge : public Gtk::DrawingArea {
   public:
    Edge(bool atTop, const Color& color);
    bool shown() const { return shown_; }
    void setShown(bool shown);
    void setColor(const Color& color);

   protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

   private:
    bool atTop_;
    Color color_;
    bool shown_ = false;
  };

  void recompute();

  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  Edge top_, bottom_;
  sigc::connection valueChanged_, extentChanged_;
};

}  // namespace app
