#pragma once
// One cell of the dashboard's tab bar: the tab's icon (22) above its label
// (10). Selected, the icon takes the primary colour at 1.15 times its size
// and the label turns semi-bold; otherwise both are a muted grey at normal
// size and weight. Changes run over 200 ms, easing out.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/kit/animation_controller.h"
#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"

namespace app {

// Draws its child scaled about its centre (the icon grows in place, without
// moving the label below it).
class ScaledSlot : public Gtk::EventBox {
 public:
  ScaledSlot();
  void setScale(double scale);
  double scale() const { return scale_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double scale_ = 1;
};

class TabBarCell : public Gtk::Box {
 public:
  // Assistive tools and tests find the cell by `label`.
  TabBarCell(const std::string& icon, const Glib::ustring& label, std::function<void()> onTap);
  ~TabBarCell() override;

  // Animated unless `animate` is false (the bar's first state).
  void setSelected(bool selected, bool animate = true);
  bool selected() const { return selected_; }
  // A new language's text for the label (and the accessible name).
  void setLabel(const Glib::ustring& label);

  // What is drawn now: the icon's scale and the label's weight.
  double iconScale() const { return slot_.scale(); }
  int labelWeight() const;
  Pressable& target() { return target_; }

 private:
  void applyEmphasis(double emphasis);
  void restyle();

  bool selected_ = false;
  // 0 plain, 1 selected; between the two while the change runs.
  double emphasis_ = 0;
  double from_ = 0, to_ = 0;

  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  ScaledSlot slot_;
  Icon icon_;
  Gtk::Label label_;
  Pressable target_;
  AnimationController change_;
  sigc::connection themeChanged_;
};

}  // namespace app
