#pragma once
// A row of choices the keyboard treats as one control, as a radio group or
// a tab list: Tab enters it on the chosen item and the next Tab leaves it;
// Left and Right (Home and End) move along the row, wrapping at the ends,
// and choose the item they land on.
#include <gtkmm.h>

#include <functional>
#include <vector>

namespace app {

class ArrowKeyGroup {
 public:
  // The items that take the focus, in the row's visual order.
  using Items = std::function<std::vector<Gtk::Widget*>()>;

  // `row` holds the items; `chosen` tells the index of the chosen one and
  // `choose` chooses one (it may refuse, as a busy control does).
  ArrowKeyGroup(Gtk::Container& row, Items items, std::function<int()> chosen,
                std::function<void(int index)> choose);
  ArrowKeyGroup(const ArrowKeyGroup&) = delete;
  ArrowKeyGroup& operator=(const ArrowKeyGroup&) = delete;
  ~ArrowKeyGroup();

 private:
  bool onFocus(Gtk::DirectionType direction);
  bool onKeyPress(GdkEventKey* event);
  int focusedIndex(const std::vector<Gtk::Widget*>& items) const;

  Gtk::Container& row_;
  Items items_;
  std::function<int()> chosen_;
  std::function<void(int)> choose_;
  sigc::connection focus_;
  sigc::connection keys_;
};

}  // namespace app
