#include "app/screens/dash/settings/store/store_page.h"

#include <exception>

#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/text_style.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {
constexpr int kSide = 16;
}  // namespace

StorePage::StorePage(const std::string& titleKey)
    : topBar_(*this, tr(titleKey), [this] { close(); }),
      spinner_(14),
      list_([this] { return runLoad(); }),
      retry_(tr("common.retry"), AppButton::Kind::Outlined) {
  pack_start(topBar_, Gtk::PACK_SHRINK);

  errorText_.set_line_wrap(true);
  errorText_.set_justify(Gtk::JUSTIFY_CENTER);
  errorText_.get_style_context()->add_class("oc-error-text");
  setTextStyle(errorText_, 15, Pango::WEIGHT_MEDIUM);
  retry_.set_halign(Gtk::ALIGN_CENTER);
  retry_.signal_clicked().connect([this] { reload(); });
  errorView_.set_margin_top(120);
  errorView_.pack_start(errorText_, Gtk::PACK_SHRINK);
  errorView_.pack_start(retry_, Gtk::PACK_SHRINK);

  Gtk::Box& content = list_.content();
  content.set_margin_start(kSide);
  content.set_margin_end(kSide);
  content.set_margin_top(8);
  content.set_margin_bottom(24);
  content.pack_start(errorView_, Gtk::PACK_SHRINK);
  content.pack_start(rows_, Gtk::PACK_SHRINK);

  faces_.add(spinner_, "loading");
  faces_.add(list_, "list");
  pack_start(faces_, Gtk::PACK_EXPAND_WIDGET);
  // The rows take the theme's colours when drawn.
  Theme::instance().signal_changed().connect(sigc::track_obj(
      [this] {
        if (!loading_ && !error_) redraw();
      },
      *this));
  show_all_children();
  showState();
}

void StorePage::on_realize() {
  Screen::on_realize();
  if (started_) return;
  started_ = true;
  reload();
}

void StorePage::close(std::any result) {
  if (mounted()) Shell::of(*this).navigator().pop(std::move(result));
}

Task<bool> StorePage::runLoad() {
  const Lifetime::Guard alive = lifetime().guard();
  loading_ = true;
  error_.reset();
  showState();
  std::optional<std::string> failure;
  try {
    Task<void> loading = load();
    co_await loading;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Store] load failed: ") + e.what());
    failure = extractErrorMessage(e, "common.load_failed");
  }
  if (!alive) co_return false;
  loading_ = false;
  error_ = failure;
  showState();
  co_return !failure;
}

void StorePage::showState() {
  faces_.set_visible_child(loading_ && !list_.get_mapped() ? "loading" : "list");
  if (loading_) return;
  list_.setHasMore(true);
  errorView_.set_visible(error_.has_value());
  rows_.set_visible(!error_);
  if (error_) errorText_.set_text(*error_);
}

}  // namespace app
