#include "app/screens/dash/home/home_page.h"

#include "app/platform/localization.h"
#include "app/services/app_services.h"

namespace app {

HomePage::HomePage(AppServices& services, std::function<void()> onOpenPlans)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(std::make_unique<HomePageState>(*this, services, std::move(onOpenPlans))) {
  get_style_context()->add_class("oc-home");
  // The cards take their texts when built: a new language builds them again.
  languageChanged_ = Localization::instance().signal_changed().connect([this] {
    if (!layout_) return;
    const Gtk::Allocation shown = get_allocation();
    if (shown.get_width() > 1) {
      arrange(shown.get_width(), shown.get_height());
    } else {
      arrange(400, 647);
    }
  });
}

HomePage::~HomePage() {
  firstArrange_.disconnect();
  rearrange_.disconnect();
  languageChanged_.disconnect();
  state_->dispose();
  clear();
}

void HomePage::clear() {
  // The cards read the state: they go before it.
  for (Gtk::Widget* child : get_children()) delete child;
}

void HomePage::on_realize() {
  Gtk::Box::on_realize();
  if (layout_ || firstArrange_.connected()) return;
  // In a turn of its own, still before the first frame (whose clock runs at
  // a lower priority): the dashboard's showing and the cards' building
  // would otherwise hold the loop together.
  firstArrange_ = Glib::signal_idle().connect(
      [this] {
        int width = 400, height = 647;
        if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->get_size(width, height);
        arrange(width, height);
        state_->start();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

void HomePage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  if (!layout_ || allocation.get_width() <= 1) return;
  const int width = allocation.get_width(), height = allocation.get_height();
  const auto kind = HomePageState::layoutFor(width, height);
  const double scale = HomePageState::scaleFactor(width, height);
  if (kind == *layout_ && scale == scale_) return;
  // Widgets cannot be swapped inside an allocation pass.
  rearrange_.disconnect();
  // The disconnect above drops a rebuild still waiting, so the newest size wins.
  rearrange_ = Glib::signal_idle().connect([this, width, height] {
    arrange(width, height);
    return false;
  });
}

void HomePage::arrange(int width, int height) {
  layout_ = HomePageState::layoutFor(width, height);
  scale_ = HomePageState::scaleFactor(width, height);
  clear();
  pack_start(*state_->_buildLayout(*layout_, scale_), Gtk::PACK_EXPAND_WIDGET);
}

}  // namespace app
