#pragma once
// The frame of the pages the settings tab opens: a top bar with a back arrow
// that closes the page, the page's title and room at the right for the
// page's own icon buttons; the body below takes the rest of the window.
#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/shell/screen.h"

namespace app {

class SubPageFrame : public Screen {
 public:
  explicit SubPageFrame(const Glib::ustring& title);
  ~SubPageFrame() override;

  void setTitle(const Glib::ustring& title) { title_.set_text(title); }
  Glib::ustring title() const { return title_.get_text(); }
  // Where the page puts its content.
  Gtk::Box& body() { return body_; }
  // An icon button at the right end of the top bar, named `name` (also
  // its tooltip). The frame owns it.
  Pressable& addAction(const std::string& icon, const Glib::ustring& name,
                       std::function<void()> onTap);

 protected:
  // Pops the page when it is still the shown one.
  void close();

 private:
  Gtk::Box topBar_{Gtk::ORIENTATION_HORIZONTAL};
  Icon backIcon_;
  Pressable back_;
  Gtk::Label title_;
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace app
