#pragma once
// The dashboard's floating tab bar: a rounded bar 60 high with a light
// shadow, floating 20 in from the sides and 14 above the bottom, holding one
// equal cell per tab. Lists scroll beneath it: its surface is rendered once
// per size and style (CachedSurfaceBox).
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/components/kit/arrow_key_group.h"
#include "app/components/kit/cached_surface_box.h"
#include "app/screens/dash/tab_bar_cell.h"

namespace app {

struct TabItem {
  std::string icon;      // a Material Icons ligature
  std::string labelKey;  // translation key of the label
};

class TabBar : public CachedSurfaceBox {
 public:
  static constexpr int kHeight = 60;
  static constexpr int kSideInset = 20;
  static constexpr int kBottomInset = 14;
  // The room a page leaves at its bottom, so its last content can scroll
  // out from under the bar.
  static constexpr int kClearance = 84;

  // `onTap` gets the index of the tapped cell, selected or not.
  TabBar(const std::vector<TabItem>& items, std::function<void(int index)> onTap);
  ~TabBar() override;

  // The first call shows the state at once; later ones animate.
  void setSelected(int index);
  int selected() const { return selected_; }
  TabBarCell& cell(int index) { return *cells_.at(index); }
  std::size_t size() const { return cells_.size(); }

 private:
  void retranslate();

  std::vector<TabItem> items_;
  std::vector<std::unique_ptr<TabBarCell>> cells_;
  int selected_ = 0;
  bool shownOnce_ = false;
  // One Tab stop; the arrows move between the tabs and open them.
  std::unique_ptr<ArrowKeyGroup> keys_;
  sigc::connection languageChanged_;
};

}  // namespace app
