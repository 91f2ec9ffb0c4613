#include "app/screens/dash/settings/proxy/proxy_page_frame.h"

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/services/window_setup.h"

#include <algorithm>

namespace app {

ProxyPageFrame::ProxyPageFrame(const std::string& titleKey, const std::string& addKey,
                               std::function<void()> onAdd)
    : back_(backIcon_, [this] { leave(); }) {
  set_orientation(Gtk::ORIENTATION_VERTICAL);
  get_style_context()->add_class("oc-page");
  topBar_.get_style_context()->add_class("oc-topbar");
  topBar_.set_margin_start(8);
  topBar_.set_margin_end(8);
  topBar_.set_margin_top(8);
  topBar_.set_margin_bottom(4);
  back_.setAccessibleName(tr("common.back"));
  backIcon_.set_margin_start(8);
  backIcon_.set_margin_end(8);
  backIcon_.set_margin_top(8);
  backIcon_.set_margin_bottom(8);
  title_.set_text(tr(titleKey));
  setTextStyle(title_, 18, Pango::WEIGHT_BOLD);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_xalign(0);
  topBar_.pack_start(back_, Gtk::PACK_SHRINK);
  topBar_.pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  if (onAdd) {
    add_ = std::make_unique<Pressable>(addIcon_, std::move(onAdd));
    add_->setAccessibleName(tr(addKey));
    add_->set_tooltip_text(tr(addKey));
    addIcon_.set_margin_start(8);
    addIcon_.set_margin_end(8);
    addIcon_.set_margin_top(8);
    addIcon_.set_margin_bottom(8);
    topBar_.pack_end(*add_, Gtk::PACK_SHRINK);
  }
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
