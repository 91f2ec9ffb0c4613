#pragma once
// The frame of the proxy settings pages: the page's top bar with an optional
// add button, above the page's body. The back button
// leaves as the back key does, so a page holding back applies first.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/shell/screen.h"
#include "app/screens/page_top_bar.h"

namespace app {

class ProxyPageFrame : public Screen {
 public:
  // `titleKey` is translated; with `onAdd` the bar ends in an add button
  // whose tooltip and accessible name is the translation of `addKey`.
  ProxyPageFrame(const std::string& titleKey, const std::string& addKey = {},
                 std::function<void()> onAdd = nullptr);

  // Leaves the page unless it holds back (then it leaves by itself later).
  void leave();

 protected:
  Gtk::Box& body() { return body_; }
  // Long texts (a rule's values, wrapped hints) would ask for more than the
  // window's width, and the fixed-size window grows to the page's natural
  // width: the page asks for no more than the window has.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;

 private:
  PageTopBar topBar_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace app
