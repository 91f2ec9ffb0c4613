#pragma once
// The frame of the pages the settings tab opens: the page's top bar (a back
// arrow that closes the page, the title, room at the right for the page's
// own icon buttons) and the body below, which takes the rest of the window.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/kit/pressable.h"
#include "app/components/shell/screen.h"
#include "app/screens/page_top_bar.h"

namespace app {

class SubPageFrame : public Screen {
 public:
  explicit SubPageFrame(const Glib::ustring& title);
  ~SubPageFrame() override;

  void setTitle(const Glib::ustring& title) { topBar_.setTitle(title); }
  Glib::ustring title() const { return topBar_.title(); }
  // Where the page puts its content.
  Gtk::Box& body() { return body_; }
  // An icon button at the right end of the top bar, named `name` (also
  // its tooltip). The frame owns it.
  Pressable& addAction(const std::string& icon, const Glib::ustring& name,
                       std::function<void()> onTap) {
    return topBar_.addAction(icon, name, std::move(onTap));
  }

 protected:
  // Pops the page when it is still the shown one.
  void close();

 private:
  PageTopBar topBar_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace app
