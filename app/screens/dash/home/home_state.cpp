// The home tab's life: the window listener, the engine started for the
// signed-in user, its failures shown as toasts, and the notices.
#include <exception>

#include "app/components/shell/app_toast.h"
#include "app/models/json_read.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/services/log/app_logger.h"
#include "app/services/app_services.h"
#include "app/services/native_plugins.h"
#include "app/services/request.h"

namespace app {

namespace {

// Accepts true or the number 1. A missing field, any other number and a string such as "1" all
// hide the notice.
bool noticeShown(const nlohmann::json& notice) {
  const auto* show = memberOf(notice, "show");
  if (!show) return false;
  if (show->is_boolean()) return show->get<bool>();
  return show->is_number() && show->get<double>() == 1;
}

}  // namespace

HomePageState::HomePageState(Gtk::Widget& page, AppServices& services, std::function<void()> onOpenPlans)
    : page_(page),
      engine_(services.connection()),
      panel_(services.panel()),
      onOpenPlans_(std::move(onOpenPlans)) {}

HomePageState::~HomePageState() {
  dispose();
}

void HomePageState::start() {
  if (started_) return;
  started_ = true;
  if (auto window = NativePlugins::windowControl()) {
    windowListener_ = window->addListener([this](embedding::WindowControl::Event event) {
      using Event = embedding::WindowControl::Event;
      if (event == Event::Hide || event == Event::Minimize) onWindowVisibility(false);
      if (event == Event::Show || event == Event::Restore) onWindowVisibility(true);
    });
  }
  failureToasts_ = engine_.signal_failure().connect([this](const std::string& text) {
    if (shown()) AppToast::error(page_, text);
  });
  noticeToasts_ = engine_.signal_notice().connect([this](const std::string& text) {
    if (shown()) AppToast::info(page_, text);
  });
  engine_.start();
  detach(_fetchNotices());
}

void HomePageState::dispose() {
  if (!lifetime_.alive()) return;
  lifetime_.end();
  failureToasts_.disconnect();
  noticeToasts_.disconnect();
  if (windowListener_ != 0) {
    if (auto window = NativePlugins::windowControl()) window->removeListener(windowListener_);
    windowListener_ = 0;
  }
  noticeTimer_.cancel();
  noticeResume_.cancel();
}

void HomePageState::onWindowVisibility(bool visible) {
  noticePaused_ = !visible;
}

void HomePageState::refresh() {
  if (engine_.refreshIfStale()) detach(_fetchNotices());
}

Task<void> HomePageState::_manualRefresh() {
  if (refreshing_) co_return;
  const auto alive = lifetime_.guard();
  refreshing_ = true;
  refreshingChanged_.emit();
  Task<void> refreshing = engine_.refreshSubscription();
  co_await refreshing;
  if (!alive) co_return;
  refreshing_ = false;
  refreshingChanged_.emit();
}

void HomePageState::setNotices(std::vector<nlohmann::json> notices) {
  notices_ = std::move(notices);
  noticesChanged_.emit();
  restartNoticeTimer();
}

Task<void> HomePageState::_fetchNotices() {
  const auto alive = lifetime_.guard();
  std::optional<std::string> failure;
  try {
    Task<HttpResponse> request = panel_.client().get("user/notice/fetch");
    const HttpResponse response = co_await request;
    if (!alive) co_return;
    const std::optional<nlohmann::json> payload = extractData(response);
    if (!payload || !payload->is_array()) co_return;
    std::vector<nlohmann::json> notices;
    for (const auto& notice : listOfObjects(*payload)) {
      if (noticeShown(notice)) notices.push_back(notice);
    }
    setNotices(std::move(notices));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure) appLogger.debug("[Home] fetch notices failed: " + *failure);
}

}  // namespace app
