#include "app/components/kit/arrow_key_group.h"

#include <gdk/gdkkeysyms.h>

namespace app {

namespace {
bool canTakeFocus(Gtk::Widget* item) {
  return item != nullptr && item->get_can_focus() && item->is_sensitive() && item->is_visible();
}
}  // namespace

ArrowKeyGroup::ArrowKeyGroup(Gtk::Container& row, Items items, std::function<int()> chosen,
                             std::function<void(int index)> choose)
    : row_(row), items_(std::move(items)), chosen_(std::move(chosen)), choose_(std::move(choose)) {
  focus_ = row_.signal_focus().connect(sigc::mem_fun(*this, &ArrowKeyGroup::onFocus), false);
  keys_ = row_.signal_key_press_event().connect(sigc::mem_fun(*this, &ArrowKeyGroup::onKeyPress),
                                                false);
}

ArrowKeyGroup::~ArrowKeyGroup() {
  focus_.disconnect();
  keys_.disconnect();
}

int ArrowKeyGroup::focusedIndex(const std::vector<Gtk::Widget*>& items) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->has_focus()) return static_cast<int>(i);
  }
  return -1;
}

bool ArrowKeyGroup::onFocus(Gtk::DirectionType direction) {
  if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD) return false;
  const auto items = items_();
  const int chosen = chosen_();
  Gtk::Widget* target =
      chosen >= 0 && static_cast<std::size_t>(chosen) < items.size() ? items[chosen] : nullptr;
  // Already inside, or nothing to enter on: the focus moves past the row,
  // not to the next item in it.
  if (focusedIndex(items) >= 0 || !canTakeFocus(target)) {
    g_signal_stop_emission_by_name(row_.gobj(), "focus");
    return false;
  }
  target->grab_focus();
  return true;
}

bool ArrowKeyGroup::onKeyPress(GdkEventKey* event) {
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0) return false;
  const bool rtl = row_.get_direction() == Gtk::TEXT_DIR_RTL;
  int step = 0;
  bool toEnd = false;
  switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      step = rtl ? 1 : -1;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      step = rtl ? -1 : 1;
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      step = -1;
      toEnd = true;
      break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      step = 1;
      toEnd = true;
      break;
    default:
      return false;
  }
  const auto items = items_();
  const int from = focusedIndex(items);
  if (from < 0) return false;
  const int n = static_cast<int>(items.size());
  const int to = toEnd ? (step < 0 ? 0 : n - 1) : (from + step + n) % n;
  if (to != from && canTakeFocus(items[to])) {
    items[to]->grab_focus();
    choose_(to);
  }
  return true;
}

}  // namespace app
