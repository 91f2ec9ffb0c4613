#include "app/screens/dash/settings/sub_page_frame.h"

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr int kTopBarHeight = 56;
constexpr int kTarget = 44, kIconSize = 22, kInset = 4;
}  // namespace

SubPageFrame::SubPageFrame(const Glib::ustring& title)
    : backIcon_("arrow_back", kIconSize), back_(backIcon_, [this] { close(); }), title_(title) {
  get_style_context()->add_class("oc-page");
  topBar_.get_style_context()->add_class("oc-topbar");
  topBar_.set_size_request(-1, kTopBarHeight);
  back_.set_size_request(kTarget, kTarget);
  back_.set_valign(Gtk::ALIGN_CENTER);
  back_.set_margin_start(kInset);
  back_.setAccessibleName(tr("common.back"));
  setTextStyle(title_, 17, Pango::WEIGHT_SEMIBOLD);
  title_.set_xalign(0);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_margin_start(4);
  actions_.set_margin_end(kInset);
  topBar_.pack_start(back_, Gtk::PACK_SHRINK);
  topBar_.pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  topBar_.pack_end(actions_, Gtk::PACK_SHRINK);
  pack_start(topBar_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

SubPageFrame::~SubPageFrame() = default;

Pressable& SubPageFrame::addAction(const std::string& icon, const Glib::ustring& name,
                                   std::function<void()> onTap) {
  auto* symbol = Gtk::make_managed<Icon>(icon, kIconSize);
  auto* button = Gtk::make_managed<Pressable>(*symbol, std::move(onTap));
  button->set_size_request(kTarget, kTarget);
  button->set_valign(Gtk::ALIGN_CENTER);
  button->setAccessibleName(name);
  button->set_tooltip_text(name);
  actions_.pack_start(*button, Gtk::PACK_SHRINK);
  button->show_all();
  return *button;
}

void SubPageFrame::close() {
  if (!mounted()) return;
  Navigator& navigator = Shell::of(*this).navigator();
  if (navigator.top() == this) navigator.pop();
}

}  // namespace app
