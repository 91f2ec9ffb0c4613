#include "app/screens/dash/settings/chat/crisp_chat_page.h"

#include "app/platform/localization.h"
#include "app/services/log/app_logger.h"
#include "app/services/native_plugins.h"

namespace app {

namespace {
constexpr int kSpinnerRadius = 16;
constexpr int kFailureSide = 32, kFailureGap = 12, kButtonHeight = 48;
}  // namespace

CrispChatPage::CrispChatPage(std::string chatUrl, LiveChatSettings settings)
    : url_(std::move(chatUrl)),
      settings_(std::move(settings)),
      topBar_(*this, tr("settings.support")),
      spinner_(kSpinnerRadius),
      retry_(tr("common.retry")),
      browser_(tr("chat.open_in_browser"), AppButton::Kind::Outlined) {
  events_ = {this, &CrispChatPage::onLoaded, &CrispChatPage::onFailed,
             &CrispChatPage::onOpenExternal};
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  failureText_.set_text(tr("chat.load_failed"));
  failureText_.set_line_wrap(true);
  failureText_.set_justify(Gtk::JUSTIFY_CENTER);
  failure_.set_spacing(kFailureGap);
  failure_.set_valign(Gtk::ALIGN_CENTER);
  failure_.set_margin_start(kFailureSide);
  failure_.set_margin_end(kFailureSide);
  retry_.set_size_request(-1, kButtonHeight);
  browser_.set_size_request(-1, kButtonHeight);
  retry_.signal_clicked().connect([this] { retry(); });
  browser_.signal_clicked().connect([this] { openInBrowser(url_); });
  failure_.pack_start(failureText_, Gtk::PACK_SHRINK);
  failure_.pack_start(retry_, Gtk::PACK_SHRINK);
  failure_.pack_start(browser_, Gtk::PACK_SHRINK);
  // The view loads off screen behind the spinner and comes up once loaded.
  body_.add(spinner_, "loading");
  body_.add(viewHolder_, "shown");
  body_.add(failure_, "failed");
  pack_start(topBar_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  start();
}

CrispChatPage::~CrispChatPage() {
  // The view's events point here: it goes first.
  if (view_ != nullptr) viewHolder_.remove(*view_);
}

void CrispChatPage::start() {
  setState(State::Loading);
  if (!module_) module_ = loadChatModule(settings_.modulePath);
  if (!module_) {
    setState(State::Failed);
    return;
  }
  if (view_ == nullptr) {
    GtkWidget* view = module_->newView(settings_.dataDir.c_str(), url_.c_str(), &events_);
    view_ = Glib::wrap(view);
    view_->get_accessible()->set_name(tr("settings.support"));
    viewHolder_.pack_start(*view_, Gtk::PACK_EXPAND_WIDGET);
    view_->show();
  } else {
    module_->reload(view_->gobj());
  }
}

void CrispChatPage::retry() { start(); }

void CrispChatPage::setState(State state) {
  state_ = state;
  // WebKit's view keeps a window of its own on top of its siblings unless
  // it is hidden outright.
  if (view_ != nullptr) view_->set_visible(state == State::Shown);
  body_.set_visible_child(state == State::Loading  ? static_cast<Gtk::Widget&>(spinner_)
                          : state == State::Shown ? static_cast<Gtk::Widget&>(viewHolder_)
                                                  : static_cast<Gtk::Widget&>(failure_));
}

void CrispChatPage::openInBrowser(const std::string& uri) {
  auto launcher = NativePlugins::urlLauncher();
  if (!launcher || !launcher->openUrl(uri)) {
    appLogger.warning("[Crisp] the browser could not be started");
  }
}

void CrispChatPage::onLoaded(void* self) {
  static_cast<CrispChatPage*>(self)->setState(State::Shown);
}

void CrispChatPage::onFailed(void* self, const char* reason) {
  appLogger.warning(std::string("[Crisp] chat page failed to load: ") + reason);
  static_cast<CrispChatPage*>(self)->setState(State::Failed);
}

void CrispChatPage::onOpenExternal(void* self, const char* uri) {
  static_cast<CrispChatPage*>(self)->openInBrowser(uri);
}

}  // namespace app
