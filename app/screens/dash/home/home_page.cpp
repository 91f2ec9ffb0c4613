#include "app/screens/dash/home/home_page.h"

namespace app {

HomePage::HomePage(std::function<void()> onOpenPlans)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(std::make_unique<HomePageState>(*this, std::move(onOpenPlans))) {
  get_style_context()->add_class("oc-home");
}

HomePage::~HomePage() {
  state_->dispose();
  // The cards read the state: they go first.
  for (Gtk::Widget* child : get_children()) delete child;
}

void HomePage::on_realize() {
  Gtk::Box::on_realize();
  if (!get_children().empty()) return;
  int width = 400, height = 647;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->get_size(width, height);
  pack_start(*state_->_buildLayout(HomePageState::scaleFactor(width, height)), Gtk::PACK_EXPAND_WIDGET);
  state_->start();
}

}  // namespace app
