#pragma once
// The carousel's page dots: one per page, the current one wide and in the
// full primary colour; width and colour ease over 250 ms. A tap on a dot
// asks for its page. For a screen reader the dots are a radio group, the
// current page checked.
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/components/kit/animation_controller.h"

namespace app {

class PageDots : public Gtk::Box {
 public:
  PageDots(int count, std::function<void(int page)> onTap);
  ~PageDots() override;

  void setCurrent(int page);
  int current() const { return current_; }
  // The width dot `page` is drawn with now.
  double dotWidth(int page) const;
  Gtk::Widget& dot(int page);

 private:
  struct Dot;
  void nameDots();

  int current_ = 0;
  std::vector<std::unique_ptr<Dot>> dots_;
};

}  // namespace app
