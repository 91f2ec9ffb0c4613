#include "app/screens/dash/settings/proxy/proxy_page_frame.h"

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/platform/localization.h"
#include "app/services/window_setup.h"

#include <algorithm>

namespace app {

ProxyPageFrame::ProxyPageFrame(const std::string& titleKey, const std::string& addKey,
                               std::function<void()> onAdd)
    : topBar_(*this, tr(titleKey), [this] { leave(); }) {
  set_orientation(Gtk::ORIENTATION_VERTICAL);
  get_style_context()->add_class("oc-page");
  if (onAdd) topBar_.addAction("add", tr(addKey), std::move(onAdd));
  pack_start(topBar_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void ProxyPageFrame::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Screen::get_preferred_width_vfunc(minimum, natural);
  natural = std::max(minimum, std::min(natural, static_cast<int>(kWindowSize.width)));
}

void ProxyPageFrame::leave() {
  if (!mounted() || holdsBack()) return;
  Shell::of(*this).navigator().pop();
}

}  // namespace app
