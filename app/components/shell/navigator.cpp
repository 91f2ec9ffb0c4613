#include "app/components/shell/navigator.h"

#include <stdexcept>

namespace app {

namespace {
constexpr unsigned kSlideMs = 250;
}

Navigator::Navigator(Gtk::Overlay& view) : view_(view) {
  stack_.set_transition_duration(kSlideMs);
  stack_.get_style_context()->add_class("oc-navigator");
  slideEnd_ = stack_.property_transition_running().signal_changed().connect([this] {
    if (!stack_.get_transition_running()) schedulePurge();
  });
  view_.add(stack_);
  stack_.show();
}

Navigator::~Navigator() {
  // Removing the pages below ends the stack's slide, which would schedule a
  // purge on a navigator that is gone.
  slideEnd_.disconnect();
  purgeIdle_.disconnect();
  std::vector<Deferred<std::any>> waiting;
  while (!pages_.empty()) {
    Page page = std::move(pages_.back());
    pages_.pop_back();
    if (auto result = retire(std::move(page))) waiting.push_back(*result);
  }
  leaving_.clear();
  // Whoever awaits a page's result wakes with none, after every page is gone.
  for (auto& result : waiting) result.resolve(std::any{});
}

void Navigator::push(std::unique_ptr<Screen> page) {
  show(Page{std::move(page), {}, std::nullopt});
}

Task<std::any> Navigator::pushForResult(std::unique_ptr<Screen> page) {
  Deferred<std::any> result;
  show(Page{std::move(page), {}, result});
  std::any value = co_await result;
  co_return value;
}

void Navigator::pop(std::any result) {
  if (!canPop()) return;
  Page leaving = std::move(pages_.back());
  pages_.pop_back();
  auto waiting = retire(std::move(leaving));
  stack_.set_visible_child(pages_.back().name, Gtk::STACK_TRANSITION_TYPE_SLIDE_RIGHT);
  // Back to the control that opened the page that went.
  if (!pages_.back().coveredFocus->restore()) focusNewPage(*pages_.back().screen);
  pages_.back().screen->onShown();
  schedulePurge();
  if (waiting) waiting->resolve(std::move(result));
}

void Navigator::replace(std::unique_ptr<Screen> page) {
  std::optional<Deferred<std::any>> waiting;
  if (!pages_.empty()) {
    Page leaving = std::move(pages_.back());
    pages_.pop_back();
    waiting = retire(std::move(leaving));
  }
  show(Page{std::move(page), {}, std::nullopt});
  if (waiting) waiting->resolve(std::any{});
}

void Navigator::replaceAll(std::unique_ptr<Screen> page) {
  std::vector<Deferred<std::any>> waiting;
  while (!pages_.empty()) {
    Page leaving = std::move(pages_.back());
    pages_.pop_back();
    if (auto result = retire(std::move(leaving))) waiting.push_back(*result);
  }
  show(Page{std::move(page), {}, std::nullopt});
  for (auto& result : waiting) result.resolve(std::any{});
}

Screen* Navigator::top() const {
  return pages_.empty() ? nullptr : pages_.back().screen.get();
}

std::size_t Navigator::depth() const {
  return pages_.size();
}

void Navigator::show(Page page) {
  if (!page.screen) throw std::invalid_argument("Navigator: no page");
  Gtk::Widget* shown = stack_.get_visible_child();
  // After replace() the top page is already hidden; only the shown one is covered.
  Screen* covered = shown != nullptr && shown == top() ? top() : nullptr;
  if (covered)
    pages_.back().coveredFocus->remember(dynamic_cast<Gtk::Window*>(view_.get_toplevel()));
  page.name = "page" + std::to_string(nextName_++);
  stack_.add(*page.screen, page.name);
  page.screen->show();
  pages_.push_back(std::move(page));
  // The very first page appears without a slide; every later one slides in
  // over what was shown, also when it replaces it.
  stack_.set_visible_child(pages_.back().name, shown ? Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT
                                                     : Gtk::STACK_TRANSITION_TYPE_NONE);
  focusNewPage(*pages_.back().screen);
  if (covered) covered->onHidden();
  pages_.back().screen->onShown();
  schedulePurge();
}

void Navigator::focusNewPage(Screen& page) {
  auto* window = dynamic_cast<Gtk::Window*>(view_.get_toplevel());
  if (!window) return;
  if (Gtk::Widget* first = page.initialFocus()) {
    first->grab_focus();
    if (first->has_focus()) return;
  }
  // Its first control, or none at all (Tab then starts on this page).
  window->unset_focus();
  page.child_focus(Gtk::DIR_TAB_FORWARD);
}

std::optional<Deferred<std::any>> Navigator::retire(Page page) {
  page.screen->lifetime().end();
  if (stack_.get_visible_child() == page.screen.get()) page.screen->onHidden();
  leaving_.push_back(std::move(page.screen));
  return std::move(page.result);
}

void Navigator::schedulePurge() {
  if (leaving_.empty() || purgeIdle_.connected()) return;
  // Never from inside the caller: pop() is usually called from a handler of
  // a widget on the very page that goes away.
  purgeIdle_ = Glib::signal_idle().connect([this] {
    purge();
    return false;
  });
}

void Navigator::purge() {
  // The stack draws the old page during the slide; it goes once that is over
  // (the transition-running notification schedules this again).
  if (stack_.get_transition_running()) return;
  for (auto& screen : leaving_) stack_.remove(*screen);
  leaving_.clear();
}

}  // namespace app
