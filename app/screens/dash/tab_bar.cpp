#include "app/screens/dash/tab_bar.h"

#include <algorithm>

#include "app/platform/localization.h"

namespace app {

TabBar::TabBar(const std::vector<TabItem>& items, std::function<void(int index)> onTap)
    : CachedSurfaceBox(Gtk::ORIENTATION_HORIZONTAL, "oc-tab-bar"), items_(items) {
  get_accessible()->set_role(Atk::ROLE_PAGE_TAB_LIST);
  set_homogeneous(true);
  set_size_request(-1, kHeight);
  set_valign(Gtk::ALIGN_END);
  set_margin_start(kSideInset);
  set_margin_end(kSideInset);
  set_margin_bottom(kBottomInset);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int index = static_cast<int>(i);
    cells_.push_back(std::make_unique<TabBarCell>(items[i].icon, tr(items[i].labelKey),
                                                  [onTap, index] { onTap(index); }));
    pack_start(*cells_.back(), Gtk::PACK_EXPAND_WIDGET);
  }
  keys_ = std::make_unique<ArrowKeyGroup>(
      *this,
      [this] {
        std::vector<Gtk::Widget*> targets;
        for (auto& cell : cells_) targets.push_back(&cell->target());
        return targets;
      },
      [this] { return selected_; }, [onTap](int index) { onTap(index); });
  languageChanged_ =
      Localization::instance().signal_changed().connect(sigc::mem_fun(*this, &TabBar::retranslate));
  show_all_children();
}

TabBar::~TabBar() {
  languageChanged_.disconnect();
}

void TabBar::retranslate() {
  for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i]->setLabel(tr(items_[i].labelKey));
}

void TabBar::setSelected(int index) {
  selected_ = index;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    cells_[i]->setSelected(static_cast<int>(i) == index, shownOnce_);
  }
  shownOnce_ = true;
  // The keyboard follows a switch made from the bar (Ctrl+2 while a tab has it).
  const bool barHasFocus = std::any_of(cells_.begin(), cells_.end(),
                                       [](const auto& cell) { return cell->target().has_focus(); });
  if (barHasFocus && index >= 0 && static_cast<std::size_t>(index) < cells_.size()) {
    cells_[static_cast<std::size_t>(index)]->target().grab_focus();
  }
}

// The shadow is stronger on the dark theme, where a light one would vanish:
// the stylesheet keys it on this class.
}  // namespace app
