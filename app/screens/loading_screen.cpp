/*
 * An observable holds the translation key of the current step, and showStatus() turns its present
 * value into the line under the spinner. The same method runs for a new key, for a change of
 * language and once at construction, so the line is right from the start.
 */
#include "app/screens/loading_screen.h"

#include "app/platform/localization.h"
#include "app/screens/text_style.h"

namespace app {

LoadingScreen::LoadingScreen(std::shared_ptr<Observable<std::string>> status)
    : status_(std::move(status)) {
  column_.set_valign(Gtk::ALIGN_CENTER);
  column_.set_halign(Gtk::ALIGN_FILL);
  column_.set_vexpand(true);
  column_.set_spacing(16);
  column_.pack_start(spinner_, Gtk::PACK_SHRINK);

  setTextStyle(line_, 14);
  line_.get_style_context()->add_class("oc-muted");
  line_.set_justify(Gtk::JUSTIFY_CENTER);
  line_.set_line_wrap(true);
  line_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  line_.set_margin_start(32);
  line_.set_margin_end(32);
  column_.pack_start(line_, Gtk::PACK_SHRINK);

  pack_start(column_, Gtk::PACK_EXPAND_WIDGET);
  // Shown one by one, because show_all() would also reveal the line, whose visibility belongs to
  // showStatus().
  column_.show();
  spinner_.show();

  // The value passed by the signal is dropped, as showStatus() reads it from the observable.
  status_->signal_changed().connect(sigc::hide(sigc::mem_fun(*this, &LoadingScreen::showStatus)));
  Localization::instance().signal_changed().connect(
      sigc::mem_fun(*this, &LoadingScreen::showStatus));
  showStatus();
}

void LoadingScreen::showStatus() {
  const std::string& key = status_->get();
  line_.set_text(key.empty() ? Glib::ustring() : Glib::ustring(tr(key)));
  line_.set_visible(!key.empty());
}

Glib::ustring LoadingScreen::statusText() const {
  return line_.get_visible() ? line_.get_text() : Glib::ustring();
}

}  // namespace app
