#include "app/screens/page_top_bar.h"

#include "app/components/shell/navigator.h"
#include "app/components/shell/screen.h"
#include "app/components/shell/shell.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

namespace {
constexpr int kHeight = 56;
constexpr int kTarget = 48, kIconSize = 24, kInset = 4;
constexpr int kTitleSize = 17;
constexpr int kActionsInset = 8;
}  // namespace

PageTopBar::PageTopBar(Screen& page, const Glib::ustring& title, std::function<void()> onBack)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      page_(page),
      backIcon_("arrow_back", kIconSize),
      back_(backIcon_,
            onBack ? std::move(onBack) : std::function<void()>([this] {
              if (page_.mounted()) Shell::of(page_).navigator().pop();
            })),
      title_(title) {
  get_style_context()->add_class("oc-topbar");
  set_size_request(-1, kHeight);
  back_.set_size_request(kTarget, kTarget);
  back_.set_valign(Gtk::ALIGN_CENTER);
  back_.set_margin_start(kInset);
  back_.setAccessibleName(tr("common.back"));
  setTextStyle(title_, kTitleSize, Pango::WEIGHT_SEMIBOLD);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_xalign(0);
  title_.set_margin_start(4);
  actions_.set_valign(Gtk::ALIGN_CENTER);
  actions_.set_margin_end(kActionsInset);
  pack_start(back_, Gtk::PACK_SHRINK);
  pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  pack_end(actions_, Gtk::PACK_SHRINK);
  show_all_children();
}

Pressable& PageTopBar::addAction(const std::string& icon, const Glib::ustring& name,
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

}  // namespace app
