#include "app/screens/error_screen.h"

#include "app/components/shell/app_toast.h"
#include "app/platform/clipboard.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/screens/dash/settings/chat/crisp_helper.h"
#include "app/services/log/log_buffer.h"

namespace app {

namespace {
constexpr int kSideMargin = 32;
constexpr int kButtonGap = 12;

void centred(Gtk::Label& label) {
  label.set_justify(Gtk::JUSTIFY_CENTER);
  label.set_line_wrap(true);
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label.set_max_width_chars(1);  // wrap at the column's width, not at a natural line length
}
}  // namespace

ErrorScreen::ErrorScreen(std::string message, std::function<void()> retry,
                         std::function<void()> closeApp)
    : retry_(tr("common.retry")),
      copyLog_(tr("error_page.copy_log"), AppButton::Kind::Outlined),
      close_(tr("error_page.close_app"), AppButton::Kind::Danger) {
  // Scrolls when the window is too short; centred when it is not.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_vexpand(true);
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  column_.set_valign(Gtk::ALIGN_CENTER);
  column_.set_margin_start(kSideMargin);
  column_.set_margin_end(kSideMargin);
  column_.set_margin_top(kSideMargin);
  column_.set_margin_bottom(kSideMargin);
  // A button reached with Tab scrolls into view.
  column_.set_focus_vadjustment(scroller_.get_vadjustment());
  scroller_.add(column_);
  // A box cannot scroll by itself, so GTK wraps it in a viewport, and get_child() returns that
  // wrapper instead of the column. The wrapper draws its own shadow and background, hence the
  // separate styling.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller_.get_child())) {
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
    viewport->get_style_context()->add_class("oc-page");
  }
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  icon_.get_style_context()->add_class("oc-error-text");
  icon_.set_margin_bottom(20);
  column_.pack_start(icon_, Gtk::PACK_SHRINK);

  title_.set_text(tr("error_page.title"));
  setTextStyle(title_, 20, Pango::WEIGHT_BOLD);
  centred(title_);
  title_.set_margin_bottom(10);
  column_.pack_start(title_, Gtk::PACK_SHRINK);

  message_.set_text(message);
  setTextStyle(message_, 14);
  message_.get_style_context()->add_class("oc-muted");
  centred(message_);
  message_.set_margin_bottom(24);
  column_.pack_start(message_, Gtk::PACK_SHRINK);

  tipsHeading_.set_text(tr("error_page.try_following"));
  setTextStyle(tipsHeading_, 14, Pango::WEIGHT_SEMIBOLD);
  tipsHeading_.set_xalign(0);
  tipsHeading_.set_line_wrap(true);
  tips_.content().pack_start(tipsHeading_, Gtk::PACK_SHRINK);
  addTip("error_page.tip_wifi");
  addTip("error_page.tip_browser");
  addTip("error_page.tip_vpn");
  // Uses the same condition as the contact button below, so the tip does not point to a button
  // that is absent.
  if (CrispHelper::isEnabled()) addTip("error_page.tip_contact");
  tips_.set_margin_bottom(28);
  column_.pack_start(tips_, Gtk::PACK_SHRINK);

  retry_.signal_clicked().connect(std::move(retry));
  addButton(retry_);
  if (CrispHelper::isEnabled()) {
    // Stays null without live chat, so other code must check it before use.
    contact_ =
        std::make_unique<AppButton>(tr("error_page.contact_support"), AppButton::Kind::Outlined);
    contact_->signal_clicked().connect(sigc::mem_fun(*this, &ErrorScreen::_contactSupport));
    addButton(*contact_);
  }
  copyLog_.signal_clicked().connect(sigc::mem_fun(*this, &ErrorScreen::_copyLog));
  addButton(copyLog_);
  close_.signal_clicked().connect(std::move(closeApp));
  addButton(close_);
  // addButton() has just set a gap below the button. Clearing it must come afterwards, and leaves
  // only the column's own margin of 32 under the last button.
  close_.set_margin_bottom(0);

  // Shows everything packed so far, including the tip rows. A widget added later needs its own
  // show call.
  scroller_.show_all();
}

void ErrorScreen::addTip(const std::string& key) {
  // The row and its children are managed, so their containers own them and no member has to keep
  // them.
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // A drawn dot: the font's bullet character is tiny next to Chinese text.
  // It sits on the middle of the first line, also when the tip wraps.
  auto* bullet = Gtk::make_managed<Icon>("circle", 5);
  bullet->get_style_context()->add_class("oc-muted");
  bullet->set_valign(Gtk::ALIGN_START);
  bullet->set_margin_top(8);
  auto* text = Gtk::make_managed<Gtk::Label>(tr(key));
  setTextStyle(*text, 13);
  text->get_style_context()->add_class("oc-muted");
  text->set_valign(Gtk::ALIGN_START);
  text->set_xalign(0);
  text->set_line_wrap(true);
  text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // As in centred(), a tiny natural width leaves it to the row to decide where the text wraps.
  text->set_max_width_chars(1);
  text->set_hexpand(true);
  row->pack_start(*bullet, Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  tips_.content().pack_start(*row, Gtk::PACK_SHRINK);
}

// The button is only borrowed: the caller keeps ownership, and it must live as long as it sits in
// the column.
void ErrorScreen::addButton(AppButton& button) {
  button.set_hexpand(true);
  button.set_margin_bottom(kButtonGap);
  column_.pack_start(button, Gtk::PACK_SHRINK);
}

void ErrorScreen::_copyLog() {
  const std::optional<std::string> log = LogBuffer::instance().exportCompressed();
  // With no log to export, the clipboard keeps what it had.
  if (!log) {
    AppToast::info(*this, tr("error_page.no_log"));
    return;
  }
  Clipboard::setText(*log);
  AppToast::success(*this, tr("error_page.log_copied"));
}

void ErrorScreen::_contactSupport() {
  if (mounted()) CrispHelper::open(*this);
}

}  // namespace app
