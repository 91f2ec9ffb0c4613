/*
 * Stacks a top bar with the back arrow above an inset column holding the two labels. Subclasses
 * need to supply only the texts. A tap on the arrow runs close, which pops the top page of the
 * shell's navigator.
 */
#include "app/screens/auth/auth_page_frame.h"

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"

namespace app {

namespace {
// The measures of the sign-in form's frame, so the pages line up with it.
constexpr int kTopBarHeight = 56;
// The 48 target centred in a 56 bar leaves 4 above and below, the same as its inset on the left.
constexpr int kBackTarget = 48, kBackIconSize = 24, kBackInset = 4;
constexpr int kSide = 20, kTop = 32;
constexpr int kBelowTitle = 8;
}  // namespace

AuthPageFrame::AuthPageFrame(const Glib::ustring& title, const Glib::ustring& subtitle)
    : backIcon_("arrow_back", kBackIconSize),
      back_(backIcon_, [this] { close(); }),
      title_(title),
      subtitle_(subtitle) {
  topBar_.get_style_context()->add_class("oc-topbar");
  topBar_.set_size_request(-1, kTopBarHeight);
  back_.set_size_request(kBackTarget, kBackTarget);
  back_.set_valign(Gtk::ALIGN_CENTER);
  back_.set_margin_start(kBackInset);
  back_.setAccessibleName("Back");
  topBar_.pack_start(back_, Gtk::PACK_SHRINK);
  pack_start(topBar_, Gtk::PACK_SHRINK);

  title_.get_style_context()->add_class("oc-auth-title");
  subtitle_.get_style_context()->add_class("oc-auth-subtitle");
  // Long translations wrap, inside a word if need be, instead of forcing the page wider.
  for (Gtk::Label* label : {&title_, &subtitle_}) {
    label->set_xalign(0);
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    column_.pack_start(*label, Gtk::PACK_SHRINK);
  }
  title_.set_margin_bottom(kBelowTitle);
  column_.set_margin_start(kSide);
  column_.set_margin_end(kSide);
  column_.set_margin_top(kTop);
  pack_start(column_, Gtk::PACK_SHRINK);
  show_all_children();
}

AuthPageFrame::~AuthPageFrame() = default;

void AuthPageFrame::close() {
  // Once the page is no longer mounted a tap does nothing, and no shell is looked up.
  if (mounted()) Shell::of(*this).navigator().pop();
}

}  // namespace app
