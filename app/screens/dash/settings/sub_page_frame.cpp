#include "app/screens/dash/settings/sub_page_frame.h"

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"

namespace app {

SubPageFrame::SubPageFrame(const Glib::ustring& title) : topBar_(*this, title, [this] { close(); }) {
  get_style_context()->add_class("oc-page");
  pack_start(topBar_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

SubPageFrame::~SubPageFrame() = default;

void SubPageFrame::close() {
  if (!mounted()) return;
  Navigator& navigator = Shell::of(*this).navigator();
  if (navigator.top() == this) navigator.pop();
}

}  // namespace app
