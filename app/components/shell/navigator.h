#pragma once
// The page stack of the view, with slide transitions: push, pop, replace,
// replace-all. A pushed page can hand a result back to whoever awaits it.
#include <gtkmm.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/components/shell/focus_return.h"
#include "app/components/shell/screen.h"
#include "app/runtime/deferred.h"
#include "app/runtime/task.h"

namespace app {

class Navigator {
 public:
  explicit Navigator(Gtk::Overlay& view);
  ~Navigator();

  // Slides the page in from the right; it becomes the top page.
  void push(std::unique_ptr<Screen> page);
  // Like push; completes with the value the page is popped with (empty when
  // popped without one).
  Task<std::any> pushForResult(std::unique_ptr<Screen> page);
  // Slides the top page out to the right; the first page is never popped.
  void pop(std::any result = {});
  // Swaps the top page for `page` (sign-in → dashboard).
  void replace(std::unique_ptr<Screen> page);
  // Drops every page and shows `page` alone (sign-out).
  void replaceAll(std::unique_ptr<Screen> page);

  Screen* top() const;
  std::size_t depth() const;
  bool canPop() const { return depth() > 1; }

 private:
  struct Page {
    std::unique_ptr<Screen> screen;
    std::string name;
    std::optional<Deferred<std::any>> result;  // set for pushForResult
    // What had the focus on this page when another was pushed over it.
    std::unique_ptr<FocusReturn> coveredFocus = std::make_unique<FocusReturn>();
  };

  void show(Page page);
  // The keyboard goes with the page that comes in, so keys never reach the
  // one sliding away.
  void focusNewPage(Screen& page);
  // Ends the page's lifetime at once; the widget stays until the slide is over.
  std::optional<Deferred<std::any>> retire(Page page);
  void schedulePurge();
  void purge();

  Gtk::Overlay& view_;
  Gtk::Stack stack_;
  std::vector<Page> pages_;
  std::vector<std::unique_ptr<Screen>> leaving_;
  unsigned nextName_ = 0;
  sigc::connection slideEnd_;
  sigc::connection purgeIdle_;
};

}  // namespace app
