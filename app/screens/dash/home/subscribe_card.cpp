#include "app/screens/dash/home/subscribe_card.h"

#include <cmath>

#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/subscribe_rules.h"
#include "app/screens/dash/purchase/buy_sheet.h"
#include "app/screens/dash/home/home_style.h"
#include "app/services/request.h"
#include "app/screens/text_style.h"

namespace app {

namespace {

std::optional<PlanData> planOf(const HomePageState& state) {
  if (!state.engine().subscription() || !state.engine().subscription()->plan) return std::nullopt;
  return PlanData::fromJson(*state.engine().subscription()->plan);
}

}  // namespace

SubscribeCard::SubscribeCard(HomePageState& state, double s)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(state),
      s_(s),
      spinner_(10),
      warning_("warning", 20),
      rocketBadge_(38, 10),
      rocket_("rocket", 18),
      refresh_(state, 14),
      bar_(s),
      usageIcon_("data_usage", 11),
      clockIcon_("schedule", 11) {
  get_style_context()->add_class("oc-card");
  faces_.set_vhomogeneous(false);
  faces_.set_hhomogeneous(false);
  faces_.set_interpolate_size(true);

  setMargins(spinner_, 0, 20, 0, 20);
  faces_.add(spinner_, "loading");
  buildError();
  buildNoPlan();
  buildPlan();

  pack_start(faces_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &SubscribeCard::update));
  // The subscription and the tab's manual reload; nothing else redraws it.
  state_.engine().signal_subscription().connect(sigc::mem_fun(*this, &SubscribeCard::update));
  state_.signal_refreshing().connect(sigc::mem_fun(*this, &SubscribeCard::update));
  update();
}

void SubscribeCard::buildError() {
  errorText_.set_xalign(0);
  errorText_.set_line_wrap(true);
  errorText_.set_lines(2);
  errorText_.set_ellipsize(Pango::ELLIPSIZE_END);
  errorText_.set_hexpand(true);
  retryLabel_.set_text(tr("common.retry"));
  retryPill_.pack_start(retryLabel_, Gtk::PACK_SHRINK);
  retryPill_.setPadding(10, 5);
  retry_ = std::make_unique<Pressable>(retryPill_, [this] { detach(state_.engine().refreshSubscription()); });
  retry_->setAccessibleName(tr("common.retry"));
  retry_->set_valign(Gtk::ALIGN_CENTER);
  errorRow_.pack_start(warning_, Gtk::PACK_SHRINK);
  errorText_.set_margin_start(10);
  errorText_.set_margin_end(8);
  errorRow_.pack_start(errorText_, Gtk::PACK_EXPAND_WIDGET);
  errorRow_.pack_end(*retry_, Gtk::PACK_SHRINK);
  setMargins(errorRow_, 16, 14, 16, 14);
  faces_.add(errorRow_, "error");
}

// This face uses fixed sizes and passes a scale of 1 to both buttons, unlike the plan face, which
// scales its paddings and fonts with s_.
void SubscribeCard::buildNoPlan() {
  rocketBadge_.setContent(rocket_);
  auto* texts = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2));
  noPlanTitle_.set_text(tr("home.no_subscription"));
  noPlanHint_.set_text(tr("home.buy_to_start"));
  for (Gtk::Label* label : {&noPlanTitle_, &noPlanHint_}) {
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*label, Gtk::PACK_SHRINK);
  }
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->set_margin_start(12);
  auto* head = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  head->pack_start(rocketBadge_, Gtk::PACK_SHRINK);
  head->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  auto* actions = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 10));
  actions->pack_start(*buyNowButton(state_, 1), Gtk::PACK_EXPAND_WIDGET);
  // The box owns this managed button; the pointer is kept because update() has to pass state
  // changes on to it.
  alreadyPurchased_ = Gtk::manage(new AlreadyPurchasedButton(state_, 1));
  actions->pack_start(*alreadyPurchased_, Gtk::PACK_SHRINK);
  actions->set_margin_top(12);

  noPlan_.pack_start(*head, Gtk::PACK_SHRINK);
  noPlan_.pack_start(*actions, Gtk::PACK_SHRINK);
  setMargins(noPlan_, 16, 16, 16, 14);
  faces_.add(noPlan_, "no_plan");
}

// Lays out the plan face without any subscription data. Values, colours and the visibility of the
// two actions come from updatePlan(), so this can run before anything is loaded.
void SubscribeCard::buildPlan() {
  const int pad = scaled(14, s_);
  planName_.set_xalign(0);
  planName_.set_ellipsize(Pango::ELLIPSIZE_END);
  refresh_.set_margin_start(6);
  badge_.pack_start(badgeText_, Gtk::PACK_SHRINK);
  badge_.setPadding(6, 2);
  badge_.set_valign(Gtk::ALIGN_CENTER);
  auto* header = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  header->pack_start(planName_, Gtk::PACK_SHRINK);
  header->pack_start(refresh_, Gtk::PACK_SHRINK);
  header->pack_end(badge_, Gtk::PACK_SHRINK);

  bar_.set_margin_top(10);

  usedText_.set_xalign(0);
  usedText_.set_ellipsize(Pango::ELLIPSIZE_END);
  auto* usage = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 3));
  usage->pack_start(usageIcon_, Gtk::PACK_SHRINK);
  usage->pack_start(usedText_, Gtk::PACK_EXPAND_WIDGET);
  usage->pack_end(percentText_, Gtk::PACK_SHRINK);
  usage->set_margin_top(8);

  expiryText_.set_xalign(0);
  expiryText_.set_ellipsize(Pango::ELLIPSIZE_END);
  auto* expiry = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 3));
  expiry->pack_start(clockIcon_, Gtk::PACK_SHRINK);
  expiry->pack_start(expiryText_, Gtk::PACK_EXPAND_WIDGET);
  expiry->set_margin_top(4);

  resetLabel_.set_text(tr("home.reset_traffic"));
  renewLabel_.set_text(tr("home.renew_plan"));
  resetPill_.pack_start(resetLabel_, Gtk::PACK_EXPAND_WIDGET);
  renewPill_.pack_start(renewLabel_, Gtk::PACK_EXPAND_WIDGET);
  resetPill_.setPadding(0, scaled(7, s_));
  renewPill_.setPadding(0, scaled(7, s_));
  reset_ = Gtk::manage(new Pressable(resetPill_, [this] { openReset(); }));
  renew_ = Gtk::manage(new Pressable(renewPill_, [this] { openRenew(); }));
  reset_->setAccessibleName(tr("home.reset_traffic"));
  renew_->setAccessibleName(tr("home.renew_plan"));
  // The constructor's show_all() would otherwise reveal both actions. It also skips everything
  // inside them, which is why the pills are shown by hand just below; set_visible() on the action
  // is then enough to show it complete.
  reset_->set_no_show_all(true);
  renew_->set_no_show_all(true);
  resetPill_.show_all();
  renewPill_.show_all();
  actions_.set_homogeneous(true);
  actions_.set_spacing(scaled(8, s_));
  actions_.pack_start(*reset_, Gtk::PACK_EXPAND_WIDGET);
  actions_.pack_start(*renew_, Gtk::PACK_EXPAND_WIDGET);
  actions_.set_margin_top(scaled(10, s_));
  // The row itself is hidden too when neither action applies, so that its top margin leaves no gap
  // under the expiry line.
  actions_.set_no_show_all(true);

  plan_.pack_start(*header, Gtk::PACK_SHRINK);
  plan_.pack_start(bar_, Gtk::PACK_SHRINK);
  plan_.pack_start(*usage, Gtk::PACK_SHRINK);
  plan_.pack_start(*expiry, Gtk::PACK_SHRINK);
  plan_.pack_start(actions_, Gtk::PACK_SHRINK);
  setMargins(plan_, pad, pad, pad, pad);
  faces_.add(plan_, "plan");
}

void SubscribeCard::update() {
  const ColorScheme& scheme = Theme::instance().scheme();
  if (scheme.dark()) {
    get_style_context()->add_class("oc-dark");
  } else {
    get_style_context()->remove_class("oc-dark");
  }
  refresh_.update();
  if (state_.engine().loading()) {
    faces_.set_visible_child("loading");
  } else if (state_.engine().error()) {
    warning_.setColor(scheme.error);
    errorText_.set_text(*state_.engine().error());
    setTextStyle(errorText_, 12, Pango::WEIGHT_NORMAL, scheme.error);
    retryPill_.setFill(scheme.error.withAlpha(0.10));
    setTextStyle(retryLabel_, 12, Pango::WEIGHT_SEMIBOLD, scheme.error);
    faces_.set_visible_child("error");
  } else if (state_.engine().subscription() && !state_.engine().subscription()->hasPlan()) {
    rocketBadge_.setFill(scheme.primary.withAlpha(0.10));
    rocket_.setColor(scheme.primary);
    setTextStyle(noPlanTitle_, 14, Pango::WEIGHT_BOLD, strongText(scheme));
    setTextStyle(noPlanHint_, 11, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
    alreadyPurchased_->update();
    faces_.set_visible_child("no_plan");
  } else if (state_.engine().subscription()) {
    updatePlan();
    faces_.set_visible_child("plan");
  }
}

void SubscribeCard::updatePlan() {
  const ColorScheme& scheme = Theme::instance().scheme();
  const SubscribeData& subscribe = *state_.engine().subscription();
  const std::optional<PlanData> plan = planOf(state_);

  planName_.set_text(plan && !plan->name.empty() ? plan->name : tr("home.unknown_plan"));
  setTextStyle(planName_, 14 * s_, Pango::WEIGHT_BOLD, strongText(scheme));

  const bool expired = subscribe.isExpired();
  const Color badgeColor = !subscribe.expiredAt ? scheme.primary : expired ? scheme.error : kStatusGood;
  badgeText_.set_text(tr(!subscribe.expiredAt ? "purchase.traffic_pack"
                         : expired            ? "traffic.expired"
                                              : "home.active"));
  badge_.setFill(badgeColor.withAlpha(0.12));
  setTextStyle(badgeText_, 10 * s_, Pango::WEIGHT_SEMIBOLD, badgeColor);

  const double percent = subscribe.usagePercent();
  const Color usage = usageColor(percent, scheme);
  bar_.setUsage(percent, usage);
  usageIcon_.setColor(scheme.outline);
  usedText_.set_text(formatTraffic(subscribe.u + subscribe.d) + " / " + formatTraffic(subscribe.transferEnable));
  setTextStyle(usedText_, 11 * s_, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
  percentText_.set_text(percentText(percent));
  setTextStyle(percentText_, 11 * s_, Pango::WEIGHT_BOLD, usage);

  clockIcon_.setColor(scheme.outline);
  std::string expiry = expiryText(subscribe, false);
  if (subscribe.resetDay) expiry += " · " + tr("traffic.reset_in_days", std::to_string(*subscribe.resetDay));
  expiryText_.set_text(expiry);
  setTextStyle(expiryText_, 10 * s_, Pango::WEIGHT_NORMAL, scheme.outline);

  const bool showReset = plan && resetApplies(subscribe, *plan);
  const bool showRenew = plan && renewApplies(subscribe, *plan);
  resetPill_.setFill(kStatusFair.withAlpha(0.12));
  setTextStyle(resetLabel_, 12 * s_, Pango::WEIGHT_SEMIBOLD, kStatusFair);
  renewPill_.setFill(scheme.primary.withAlpha(0.12));
  setTextStyle(renewLabel_, 12 * s_, Pango::WEIGHT_SEMIBOLD, scheme.primary);
  reset_->set_visible(showReset);
  renew_->set_visible(showRenew);
  // One action alone takes the whole row.
  actions_.set_homogeneous(showReset && showRenew);
  actions_.set_visible(showReset || showRenew);
}

void SubscribeCard::openReset() {
  const std::optional<PlanData> plan = planOf(state_);
  if (!plan || !plan->resetPrice) return;
  detach(showBuySheet(*this, state_.panel().client(), *plan, *plan->resetPrice, "reset_price", true));
}

void SubscribeCard::openRenew() {
  const std::optional<PlanData> plan = planOf(state_);
  if (!plan) return;
  const auto period = plan->cheapestOffer();
  if (!period) return;
  detach(showBuySheet(*this, state_.panel().client(), *plan, period->price, period->periodKey));
}

}  // namespace app
