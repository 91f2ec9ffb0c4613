#include "app/screens/dash/home/subscribe_card.h"

#include <cmath>

#include "app/components/theme/theme.h"
#include "app/models/json_read.h"
#include "app/platform/localization.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/text_style.h"

namespace app {

SubscribeCard::SubscribeCard(HomePageState& state, double s)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), state_(state), s_(s), spinner_(10), buyNow_(tr("home.buy_now")) {
  get_style_context()->add_class("oc-card");
  const int pad = static_cast<int>(std::lround(14 * s));
  faces_.set_margin_start(pad);
  faces_.set_margin_end(pad);
  faces_.set_margin_top(pad);
  faces_.set_margin_bottom(pad);
  faces_.set_vhomogeneous(false);
  faces_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);

  faces_.add(spinner_, "loading");

  errorText_.set_line_wrap(true);
  errorText_.get_style_context()->add_class("oc-error-text");
  auto* retryLabel = Gtk::manage(new Gtk::Label(tr("home.load_failed_retry")));
  retryLabel->get_style_context()->add_class("oc-primary-text");
  retry_ = std::make_unique<Pressable>(*retryLabel, [this] { detach(state_._fetchSubscribe()); });
  errorFace_.set_spacing(6);
  errorFace_.pack_start(errorText_, Gtk::PACK_SHRINK);
  errorFace_.pack_start(*retry_, Gtk::PACK_SHRINK);
  faces_.add(errorFace_, "error");

  planCaption_.set_text(tr("home.current_plan"));
  planCaption_.get_style_context()->add_class("oc-muted");
  planName_.set_ellipsize(Pango::ELLIPSIZE_END);
  planName_.set_xalign(1);
  planHeader_.pack_start(planCaption_, Gtk::PACK_SHRINK);
  planHeader_.pack_end(planName_, Gtk::PACK_EXPAND_WIDGET);
  traffic_.set_xalign(0);
  expiry_.set_xalign(0);
  expiry_.get_style_context()->add_class("oc-muted");
  usage_.get_style_context()->add_class("oc-usage-bar");
  planFace_.set_spacing(6);
  planFace_.pack_start(planHeader_, Gtk::PACK_SHRINK);
  planFace_.pack_start(usage_, Gtk::PACK_SHRINK);
  planFace_.pack_start(traffic_, Gtk::PACK_SHRINK);
  planFace_.pack_start(expiry_, Gtk::PACK_SHRINK);
  faces_.add(planFace_, "plan");

  emptyText_.set_text(tr("home.buy_to_start"));
  emptyText_.get_style_context()->add_class("oc-muted");
  buyNow_.signal_clicked().connect([this] {
    if (state_.onOpenPlans()) state_.onOpenPlans()();
  });
  emptyFace_.set_spacing(10);
  emptyFace_.pack_start(emptyText_, Gtk::PACK_SHRINK);
  emptyFace_.pack_start(buyNow_, Gtk::PACK_SHRINK);
  faces_.add(emptyFace_, "empty");

  pack_start(faces_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &SubscribeCard::update));
  update();
}

void SubscribeCard::update() {
  const ColorScheme& scheme = Theme::instance().scheme();
  if (scheme.dark()) {
    get_style_context()->add_class("oc-dark");
  } else {
    get_style_context()->remove_class("oc-dark");
  }
  if (!state_._subscribe) {
    if (state_._loading || !state_._error) {
      faces_.set_visible_child("loading");
    } else {
      errorText_.set_text(*state_._error);
      faces_.set_visible_child("error");
    }
    return;
  }
  const SubscribeData& data = *state_._subscribe;
  if (!data.hasPlan()) {
    faces_.set_visible_child("empty");
    return;
  }
  std::string name = data.plan ? textOf(*data.plan, "name") : "";
  planName_.set_text(name.empty() ? tr("home.unknown_plan") : name);
  setTextStyle(planName_, 14 * s_, Pango::WEIGHT_SEMIBOLD);
  usage_.set_fraction(data.usagePercent());
  traffic_.set_text(tr("home.traffic_usage") + "  " + formatTraffic(data.u + data.d) + " / " +
                    formatTraffic(data.transferEnable));
  setTextStyle(traffic_, 12 * s_);
  const auto expiry = data.expiredAtFormatted();
  expiry_.set_text(!expiry              ? tr("home.unlimited")
                   : data.isExpired()   ? tr("home.expired_date", *expiry)
                                        : tr("home.expire_date", *expiry));
  setTextStyle(expiry_, 11 * s_);
  faces_.set_visible_child("plan");
}

}  // namespace app
