#include "app/screens/dash/home/tablet_subscribe_cards.h"

#include <algorithm>
#include <cmath>

#include "app/components/theme/status_colors.h"
#include "app/components/theme/theme.h"
#include "app/models/plan_data.h"
#include "app/platform/localization.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/subscribe_rules.h"
#include "app/screens/dash/home/home_style.h"
#include "app/screens/text_style.h"

namespace app {

namespace {

void caption(Gtk::Label& label, double s, const ColorScheme& scheme) {
  setTextStyle(label, 11 * s, Pango::WEIGHT_MEDIUM, scheme.onSurfaceVariant);
}

// The symbol squares: the symbol's colour at 15 % (dark) or 8 % (light).
void tint(IconBadge& badge, Icon& icon, const Color& color, bool dark) {
  badge.setFill(color.withAlpha(dark ? 0.15 : 0.08));
  icon.setColor(color);
}

}  // namespace

TabletSubscribeCards::TabletSubscribeCards(HomePageState& state, double s)
    : state_(state),
      s_(s),
      spinner_(10),
      rocketBadge_(40 * s, 10),
      rocket_("rocket", 18 * s),
      premiumBadge_(40 * s, 10),
      clockBadge_(40 * s, 10),
      premium_("workspace_premium", 20 * s),
      clockIcon_("schedule", 20 * s),
      refresh_(state, 16 * s),
      ring_(0, Color{}, Color{}, 6 * s) {
  set_vhomogeneous(false);
  set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  add(spinner_, "loading");

  retryText_.set_text(tr("home.load_failed_retry"));
  retry_ = std::make_unique<Pressable>(retryText_, [this] { detach(state_.engine().refreshSubscription()); });
  retry_->setAccessibleName(tr("home.load_failed_retry"));
  retry_->set_halign(Gtk::ALIGN_CENTER);
  retry_->set_valign(Gtk::ALIGN_CENTER);
  add(*retry_, "error");

  buildNoPlan();
  buildCards();
  show_all();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &TabletSubscribeCards::update));
  // The subscription and the tab's manual reload; nothing else redraws it.
  state_.engine().signal_subscription().connect(sigc::mem_fun(*this, &TabletSubscribeCards::update));
  state_.signal_refreshing().connect(sigc::mem_fun(*this, &TabletSubscribeCards::update));
  update();
}

// Wraps content in a managed box that carries the card style. The padding is set as margins on
// content, so it lies inside the card's background. The caller must put the returned box into a
// container, which then owns it.
Gtk::Box& TabletSubscribeCards::card(Gtk::Box& content) {
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  box->get_style_context()->add_class("oc-card");
  const int pad = scaled(16, s_);
  content.set_margin_start(pad);
  content.set_margin_end(pad);
  content.set_margin_top(pad);
  content.set_margin_bottom(pad);
  box->pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  return *box;
}

void TabletSubscribeCards::buildNoPlan() {
  rocketBadge_.setContent(rocket_);
  rocketBadge_.set_halign(Gtk::ALIGN_CENTER);
  noPlanTitle_.set_text(tr("home.no_subscription"));
  noPlanHint_.set_text(tr("home.buy_to_start"));
  noPlanTitle_.set_margin_top(scaled(12, s_));
  noPlanHint_.set_margin_top(scaled(4, s_));
  auto* buy = buyNowButton(state_, s_);
  buy->set_margin_top(scaled(16, s_));
  alreadyPurchased_ = Gtk::manage(new AlreadyPurchasedButton(state_, s_));
  alreadyPurchased_->set_margin_top(scaled(8, s_));
  noPlan_.set_valign(Gtk::ALIGN_CENTER);
  // The element type is spelled out because the pointers have different types, from which a bare
  // braced list could not deduce one.
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&rocketBadge_, &noPlanTitle_, &noPlanHint_, buy,
                                                            alreadyPurchased_}) {
    noPlan_.pack_start(*w, Gtk::PACK_SHRINK);
  }
  // card() sets all four margins to 16 scaled, so the wider side margins below must come after it
  // or they would be overwritten.
  auto& box = card(noPlan_);
  const int pad = scaled(20, s_);
  noPlan_.set_margin_start(pad);
  noPlan_.set_margin_end(pad);
  add(box, "no_plan");
}

void TabletSubscribeCards::buildCards() {
  const int gap = scaled(8, s_);
  cards_.set_row_spacing(gap);
  // Equal rows are what give the cards their proportions: the plan and expiry cards take one row
  // each and the traffic card two.
  cards_.set_row_homogeneous(true);
  cards_.set_column_homogeneous(true);

  // Plan
  premiumBadge_.setContent(premium_);
  auto* planTexts = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, scaled(3, s_)));
  planCaption_.set_text(tr("home.current_plan"));
  planName_.set_ellipsize(Pango::ELLIPSIZE_END);
  for (Gtk::Label* l : {&planCaption_, &planName_}) {
    l->set_xalign(0);
    planTexts->pack_start(*l, Gtk::PACK_SHRINK);
  }
  planTexts->set_valign(Gtk::ALIGN_CENTER);
  planTexts->set_margin_start(scaled(12, s_));
  auto* planRow = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  planRow->pack_start(premiumBadge_, Gtk::PACK_SHRINK);
  planRow->pack_start(*planTexts, Gtk::PACK_EXPAND_WIDGET);
  planRow->pack_end(refresh_, Gtk::PACK_SHRINK);
  cards_.attach(card(*planRow), 0, 0);

  // Expiry
  clockBadge_.setContent(clockIcon_);
  auto* expiryTexts = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  expiryCaption_.set_text(tr("traffic.expiry"));
  expiry_.set_ellipsize(Pango::ELLIPSIZE_END);
  expiry_.set_margin_top(scaled(3, s_));
  resetIn_.set_margin_top(scaled(2, s_));
  // Shown only when the subscription has a reset day; updateCards() decides, so show_all() must
  // not reveal it.
  resetIn_.set_no_show_all(true);
  for (Gtk::Label* l : {&expiryCaption_, &expiry_, &resetIn_}) {
    l->set_xalign(0);
    expiryTexts->pack_start(*l, Gtk::PACK_SHRINK);
  }
  expiryTexts->set_valign(Gtk::ALIGN_CENTER);
  expiryTexts->set_margin_start(scaled(12, s_));
  daysUnit_.set_text(tr("home.days_unit"));
  daysColumn_.pack_start(days_, Gtk::PACK_SHRINK);
  daysColumn_.pack_start(daysUnit_, Gtk::PACK_SHRINK);
  daysColumn_.set_valign(Gtk::ALIGN_CENTER);
  // show_all() skips this column together with its children. The two labels are therefore shown by
  // hand, and updateCards() only has to switch the column.
  daysColumn_.set_no_show_all(true);
  days_.show();
  daysUnit_.show();
  auto* expiryRow = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  expiryRow->pack_start(clockBadge_, Gtk::PACK_SHRINK);
  expiryRow->pack_start(*expiryTexts, Gtk::PACK_EXPAND_WIDGET);
  expiryRow->pack_end(daysColumn_, Gtk::PACK_SHRINK);
  cards_.attach(card(*expiryRow), 0, 1);

  // Traffic: twice the others' share.
  trafficCaption_.set_text(tr("home.traffic_usage"));
  trafficCaption_.set_xalign(0);
  auto* trafficHead = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  trafficHead->pack_start(trafficCaption_, Gtk::PACK_SHRINK);
  trafficHead->pack_end(trafficAmount_, Gtk::PACK_SHRINK);
  ringCenter_.pack_start(ringPercent_, Gtk::PACK_SHRINK);
  ringCenter_.pack_start(ringSign_, Gtk::PACK_SHRINK);
  ringCenter_.set_halign(Gtk::ALIGN_CENTER);
  ringCenter_.set_valign(Gtk::ALIGN_CENTER);
  ringSign_.set_text("%");
  // The ring is the overlay's main child and sets its size; the number and the percent sign float
  // centred above it.
  ringOverlay_.add(ring_);
  ringOverlay_.add_overlay(ringCenter_);
  // Centring keeps the overlay at the ring's requested size instead of stretching it over the
  // whole area, so the ring stays square.
  ringOverlay_.set_halign(Gtk::ALIGN_CENTER);
  ringOverlay_.set_valign(Gtk::ALIGN_CENTER);
  ringArea_.pack_start(ringOverlay_, Gtk::PACK_EXPAND_WIDGET);
  ringArea_.set_margin_top(scaled(8, s_));
  // Runs on every allocation of the area, including those caused by the ring's own resizing;
  // fitRing() ends that cycle by returning when the side has not changed.
  ringArea_.signal_size_allocate().connect([this](Gtk::Allocation&) { fitRing(); });
  auto* traffic = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  traffic->pack_start(*trafficHead, Gtk::PACK_SHRINK);
  traffic->pack_start(ringArea_, Gtk::PACK_EXPAND_WIDGET);
  // Starts in row 2 and spans two of the four equal rows. With a height of 424 and a gap of 8,
  // each row gets (424 - 24) / 4 = 100, and this card gets 208 because it also covers the gap
  // between its rows.
  cards_.attach(card(*traffic), 0, 2, 1, 2);
  add(cards_, "plan");
}

// The side is three quarters of the area's shorter edge, kept between 60 and 130. An area of 200
// by 120 gives 90, one of 200 by 200 gives 150 and is cut to 130, and one 60 high gives 45 and is
// raised to 60.
void TabletSubscribeCards::fitRing() {
  const int side = std::clamp(
      static_cast<int>(0.75 * std::min(ringArea_.get_allocated_width(), ringArea_.get_allocated_height())), 60, 130);
  if (side == ringSide_) return;
  // Stored before the callback runs, so further allocations with the same side queue nothing, and
  // the callback uses the newest side if it changed again in between.
  ringSide_ = side;
  // Resizing inside an allocation pass is not allowed; do it right after.
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this] {
        ring_.set_size_request(ringSide_, ringSide_);
        // The fonts inside the ring are derived from ringSide_, so they have to be set again with
        // the new size.
        updateCards();
      },
      *this));
}

void TabletSubscribeCards::update() {
  const ColorScheme& scheme = Theme::instance().scheme();
  for (Gtk::Widget* child : get_children()) {
    if (child->get_style_context()->has_class("oc-card")) {
      if (scheme.dark()) {
        child->get_style_context()->add_class("oc-dark");
      } else {
        child->get_style_context()->remove_class("oc-dark");
      }
    }
  }
  refresh_.update();
  if (state_.engine().loading()) {
    set_visible_child("loading");
  } else if (state_.engine().error()) {
    setTextStyle(retryText_, 13 * s_, Pango::WEIGHT_NORMAL, scheme.error);
    set_visible_child("error");
  } else if (state_.engine().subscription() && !state_.engine().subscription()->hasPlan()) {
    rocketBadge_.setFill(scheme.primary.withAlpha(0.10));
    rocket_.setColor(scheme.primary);
    setTextStyle(noPlanTitle_, 15 * s_, Pango::WEIGHT_BOLD, strongText(scheme));
    setTextStyle(noPlanHint_, 11 * s_, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
    alreadyPurchased_->update();
    set_visible_child("no_plan");
  } else if (state_.engine().subscription()) {
    updateCards();
    set_visible_child("plan");
  }
}

void TabletSubscribeCards::updateCards() {
  if (!state_.engine().subscription()) return;
  const ColorScheme& scheme = Theme::instance().scheme();
  const bool dark = scheme.dark();
  const SubscribeData& subscribe = *state_.engine().subscription();
  const std::optional<PlanData> plan =
      subscribe.plan ? std::optional<PlanData>(PlanData::fromJson(*subscribe.plan)) : std::nullopt;
  for (Gtk::Widget* child : cards_.get_children()) {
    if (dark) {
      child->get_style_context()->add_class("oc-dark");
    } else {
      child->get_style_context()->remove_class("oc-dark");
    }
  }

  tint(premiumBadge_, premium_, scheme.primary, dark);
  caption(planCaption_, s_, scheme);
  planName_.set_text(plan && !plan->name.empty() ? plan->name : tr("home.unknown_plan"));
  setTextStyle(planName_, 16 * s_, Pango::WEIGHT_BOLD, strongText(scheme));

  const bool expired = subscribe.isExpired();
  const auto days = expired ? std::nullopt : daysLeft(subscribe);
  const bool warning = expired || (days && *days < 8);
  tint(clockBadge_, clockIcon_, warning ? scheme.error : scheme.primary, dark);
  caption(expiryCaption_, s_, scheme);
  expiry_.set_text(expiryText(subscribe, true));
  setTextStyle(expiry_, 14 * s_, Pango::WEIGHT_SEMIBOLD, warning ? scheme.error : strongText(scheme));
  resetIn_.set_visible(subscribe.resetDay.has_value());
  if (subscribe.resetDay) resetIn_.set_text(tr("traffic.reset_in_days", std::to_string(*subscribe.resetDay)));
  caption(resetIn_, s_, scheme);
  daysColumn_.set_visible(days.has_value());
  if (days) {
    days_.set_text(std::to_string(*days));
    const Color dayColor = *days > 30 ? scheme.primary : *days >= 8 ? kStatusFair : scheme.error;
    setTextStyle(days_, (*days >= 1000 ? 18 : 24) * s_, Pango::WEIGHT_ULTRABOLD, dayColor);
    setTextStyle(daysUnit_, 11 * s_, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
  }

  const double percent = subscribe.usagePercent();
  const Color usage = usageColor(percent, scheme);
  caption(trafficCaption_, s_, scheme);
  trafficAmount_.set_text(formatTraffic(subscribe.u + subscribe.d) + " / " + formatTraffic(subscribe.transferEnable));
  setTextStyle(trafficAmount_, 11 * s_, Pango::WEIGHT_NORMAL, scheme.onSurfaceVariant);
  ring_.setProgress(percent);
  ring_.setColors(usage, dark ? Color{1, 1, 1, 0.08} : Color{0, 0, 0, 0.06});
  const double side = std::max(ringSide_, 60);
  ringPercent_.set_text(std::to_string(std::lround(percent * 100)));
  setTextStyle(ringPercent_, 0.26 * side, Pango::WEIGHT_ULTRABOLD, usage);
  setTextStyle(ringSign_, 0.13 * side, Pango::WEIGHT_MEDIUM, scheme.onSurfaceVariant);
}

}  // namespace app
