#include "app/screens/dash/purchase/purchase_page.h"

#include "app/components/plan_card.h"
#include "app/components/theme/theme.h"
#include "app/models/json_read.h"
#include "app/platform/format_error.h"
#include "app/platform/localization.h"
#include "app/screens/dash/purchase/buy_sheet.h"
#include "app/screens/dash/tab_bar.h"
#include "app/screens/text_style.h"
#include "app/services/log/app_logger.h"
#include "app/services/request.h"

namespace app {

namespace {

constexpr int kSideMargin = 20;
constexpr int kTopMargin = 8;

// The envelope's data: a list (null or nothing counts as empty), whose
// object elements are plans.
std::vector<PlanData> plansFrom(const HttpResponse& response) {
  const std::optional<nlohmann::json> data = extractData(response);
  // The throw lands in _fetchPlans(), which reports it like a failed request and leaves the plans
  // already held untouched.
  if (data && !data->is_array()) throw FormatError("the plan list is not a list");
  std::vector<PlanData> plans;
  for (const nlohmann::json& object : listOfObjects(data.value_or(nlohmann::json::array()))) {
    plans.push_back(PlanData::fromJson(object));
  }
  return plans;
}

}  // namespace

PurchasePage::PurchasePage(PanelSession& panel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      panel_(panel),
      spinner_(14),
      list_([this] { return _fetchPlans(); }),
      switch_(kRecurring, [this](int index) { onFilter(index); }),
      errorIcon_("error_outline", 48) {
  title_.set_xalign(0);
  subtitle_.set_xalign(0);
  subtitle_.set_line_wrap(true);
  subtitle_.get_style_context()->add_class("oc-muted");
  subtitle_.set_margin_top(4);
  switch_.set_margin_top(16);
  cards_.set_margin_top(16);
  listColumn_.pack_start(title_, Gtk::PACK_SHRINK);
  listColumn_.pack_start(subtitle_, Gtk::PACK_SHRINK);
  listColumn_.pack_start(switch_, Gtk::PACK_SHRINK);
  listColumn_.pack_start(cards_, Gtk::PACK_SHRINK);

  errorIcon_.get_style_context()->add_class("oc-error-text");
  errorText_.set_line_wrap(true);
  errorText_.set_justify(Gtk::JUSTIFY_CENTER);
  errorText_.get_style_context()->add_class("oc-error-text");
  retryHint_.get_style_context()->add_class("oc-muted");
  errorView_.set_margin_top(120);
  errorView_.pack_start(errorIcon_, Gtk::PACK_SHRINK);
  errorView_.pack_start(errorText_, Gtk::PACK_SHRINK);
  errorView_.pack_start(retryHint_, Gtk::PACK_SHRINK);

  Gtk::Box& content = list_.content();
  content.set_margin_start(kSideMargin);
  content.set_margin_end(kSideMargin);
  content.set_margin_top(kTopMargin);
  // Room for the floating tab bar, so the last card scrolls out from under it.
  content.set_margin_bottom(TabBar::kClearance);
  content.pack_start(listColumn_, Gtk::PACK_SHRINK);
  content.pack_start(errorView_, Gtk::PACK_SHRINK);

  faces_.add(spinner_, "loading");
  faces_.add(list_, "list");
  pack_start(faces_, Gtk::PACK_EXPAND_WIDGET);
  retranslate();
  Localization::instance().signal_changed().connect(sigc::mem_fun(*this, &PurchasePage::retranslate));
  show_all_children();
  showState();
}

PurchasePage::~PurchasePage() {
  // A fetch may still be waiting; this ends the lifetime its guard watches, so it stops before
  // using the page's members.
  lifetime_.end();
}

void PurchasePage::on_realize() {
  Gtk::Box::on_realize();
  // A widget can be realized more than once; the flag limits the automatic fetch to the first
  // time.
  if (started_) return;
  started_ = true;
  detach(_fetchPlans());
}

PlanKindSwitch* PurchasePage::kindSwitch() {
  // Reads the switch's own visible flag, which does not depend on whether the page is on screen.
  return switch_.get_visible() ? &switch_ : nullptr;
}

Task<bool> PurchasePage::_fetchPlans() {
  const auto alive = lifetime_.guard();
  if (plans_.empty()) {
    loading_ = true;
    error_.reset();
    showState();
  }
  try {
    Task<HttpResponse> request = panel_.client().get("user/plan/fetch");
    const HttpResponse response = co_await request;
    if (!alive) co_return false;
    plans_ = plansFrom(response);
    loading_ = false;
    error_.reset();
    showState();
    co_return true;
  } catch (const std::exception& e) {
    appLogger.error(std::string("[Purchase] fetch plans failed: ") + e.what());
    if (!alive) co_return false;
    error_ = extractErrorMessage(e, "purchase.fetch_failed");
    loading_ = false;
    showState();
  }
  co_return false;
}

void PurchasePage::showState() {
  if (loading_ && plans_.empty()) {
    faces_.set_visible_child("loading");
    return;
  }
  faces_.set_visible_child("list");
  // One page holds every plan: no "no more" line. Set again on every show,
  // as a show_all() of the dashboard brings the line back.
  list_.setHasMore(true);
  // An error hides the whole column, plans from an earlier load included; the list around it
  // stays, so pulling can retry.
  listColumn_.set_visible(!error_);
  errorView_.set_visible(error_.has_value());
  if (error_) {
    errorText_.set_text(*error_);
    return;
  }
  showPlans();
}

void PurchasePage::showPlans() {
  bool anyRecurring = false, anyPack = false;
  for (const PlanData& plan : plans_) (plan.isRecurring() ? anyRecurring : anyPack) = true;
  // The filter applies only when both kinds are present. With packs alone and filterIndex_ still
  // at kRecurring, all the packs are shown rather than an empty page.
  const bool filtered = anyRecurring && anyPack;
  switch_.set_visible(filtered);

  // get_children() returns a separate vector, so removing while looping is sound. The cards are
  // managed, and removal disposes of them.
  for (Gtk::Widget* card : cards_.get_children()) cards_.remove(*card);
  if (plans_.empty()) {
    auto* none = Gtk::make_managed<Gtk::Label>(tr("purchase.no_plans"));
    none->get_style_context()->add_class("oc-muted");
    none->set_margin_top(80);
    cards_.pack_start(*none, Gtk::PACK_SHRINK);
  }
  for (const PlanData& plan : plans_) {
    if (filtered && plan.isRecurring() != (filterIndex_ == kRecurring)) continue;
    auto* card = Gtk::make_managed<PlanCard>(
        plan, [this](const PlanData& chosen, const std::string&, const std::string& periodKey,
                     std::int64_t price) { openBuySheet(chosen, periodKey, price); });
    cards_.pack_start(*card, Gtk::PACK_SHRINK);
  }
  // New widgets start hidden. Showing just this box leaves the visibility set on the switch and
  // the error view alone.
  cards_.show_all();
}

void PurchasePage::onFilter(int index) {
  // The index is kept while the switch is hidden, for when it shows again.
  if (index == filterIndex_) return;
  filterIndex_ = index;
  // select() does not call back into onFilter(), so there is no loop. The index is stored first
  // because showPlans() reads it.
  switch_.select(index);
  showPlans();
}

void PurchasePage::openBuySheet(const PlanData& plan, const std::string& periodKey,
                                std::int64_t price) {
  detach(showBuySheet(*this, panel_.client(), plan, price, periodKey));
}

void PurchasePage::retranslate() {
  title_.set_text(tr("purchase.title"));
  setTextStyle(title_, 28, Pango::WEIGHT_BOLD);
  subtitle_.set_text(tr("purchase.subtitle"));
  setTextStyle(subtitle_, 14);
  retryHint_.set_text(tr("purchase.pull_retry"));
  setTextStyle(retryHint_, 13);
  setTextStyle(errorText_, 15, Pango::WEIGHT_MEDIUM);
  // Cards get their texts when built, so a language change rebuilds them. The constructor's call
  // skips this, as loading_ is still true.
  if (!loading_ && !error_) showPlans();
}

}  // namespace app
