#include "app/screens/dash/home/node_selector_card.h"

#include <algorithm>
#include <cmath>

#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/dash/home/home_page_state.h"
#include "app/screens/dash/home/home_style.h"
#include "app/screens/text_style.h"

namespace app {

NodeSelectorCard::NodeSelectorCard(HomePageState& state, double s)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(state),
      s_(s),
      badge_(38 * s, 11),
      globe_("public", 19),
      spinner_(8),
      bars_(std::nullopt),
      chevron_("chevron_right", 18) {
  upper_.set_xalign(0);
  main_.set_xalign(0);
  upper_.set_ellipsize(Pango::ELLIPSIZE_END);
  main_.set_ellipsize(Pango::ELLIPSIZE_END);
  main_.set_single_line_mode(true);
  texts_.set_valign(Gtk::ALIGN_CENTER);
  texts_.set_margin_start(scaled(12, s));
  texts_.set_margin_end(8);
  texts_.pack_start(upper_, Gtk::PACK_SHRINK);
  texts_.pack_start(main_, Gtk::PACK_SHRINK);
  trailing_.set_spacing(8);
  trailing_.pack_start(bars_, Gtk::PACK_SHRINK);
  trailing_.pack_start(chevron_, Gtk::PACK_SHRINK);
  row_.pack_start(badge_, Gtk::PACK_SHRINK);
  row_.pack_start(texts_, Gtk::PACK_EXPAND_WIDGET);
  row_.pack_end(trailing_, Gtk::PACK_SHRINK);
  card_ = std::make_unique<AppCard>(row_, 0);
  // After the card, which sets even insets: these are wider than tall.
  row_.set_margin_start(scaled(14, s));
  row_.set_margin_end(scaled(14, s));
  row_.set_margin_top(scaled(11, s));
  row_.set_margin_bottom(scaled(11, s));
  pressable_ = std::make_unique<Pressable>(
      *card_, [this] { detach(state_._showNodeSelector()); }, false);
  pack_start(*pressable_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Kept in the tree (and drawn only when wanted) so the row's height does
  // not jump between the states.
  trailing_.set_no_show_all(true);
  spinner_.set_no_show_all(true);
  Theme::instance().signal_changed().connect(sigc::mem_fun(*this, &NodeSelectorCard::update));
  ConnectionController& engine = state_.engine();
  for (auto* signal : {&engine.signal_connection(), &engine.signal_selection(), &engine.signal_subscription()}) {
    signal->connect(sigc::mem_fun(*this, &NodeSelectorCard::update));
  }
  engine.signal_latencies().connect(sigc::mem_fun(*this, &NodeSelectorCard::onLatencies));
  update();
}

void NodeSelectorCard::onLatencies(const std::vector<std::string>& tags) {
  const ConnectionController& engine = state_.engine();
  const std::string selected = engine.selectedNode().value_or("");
  // While a gathering runs the bars show the waiting wave, whatever the
  // figures: the answers for single nodes (thousands, one by one) change
  // nothing on the card until it ends, which is announced on its own.
  if (engine.latencyLoading() && shownLoading_ &&
      std::none_of(tags.begin(), tags.end(), [&](const std::string& tag) {
        return tag == selected || ConnectionController::isGroupTag(tag);
      })) {
    return;
  }
  // A node's card depends on that node only; a group's on its members too.
  const bool concerned = tags.empty() || ConnectionController::isGroupTag(selected) ||
                         std::find(tags.begin(), tags.end(), selected) != tags.end();
  if (!concerned) return;
  const auto latency = engine.resolveLatency(selected, engine.latencies(), engine.groupNows());
  if (latency == shownLatency_ && engine.latencyLoading() == shownLoading_ && !tags.empty()) {
    // The group's line may still name another current member.
    const auto now = engine.groupNows().find(selected);
    if (now == engine.groupNows().end() || main_.get_text() == now->second) return;
  }
  update();
}

bool NodeSelectorCard::waiting() const {
  return state_.engine().coreRunning() && state_.engine().groupMembers().empty();
}

void NodeSelectorCard::update() {
  ++redraws_;
  const ConnectionController& engine = state_.engine();
  const ColorScheme& scheme = Theme::instance().scheme();
  const bool dark = scheme.dark();
  const bool running = engine.coreRunning();
  const bool isWaiting = waiting();
  const std::string selected = engine.selectedNode().value_or("");

  std::string status;
  if (engine.subscription() && !engine.subscription()->hasPlan()) {
    status = tr("home.no_subscription");
  } else if (!running) {
    status = tr(engine.loading() ? "home.starting" : "home.preparing");
  } else if (isWaiting) {
    status = tr("home.fetching_nodes");
  } else {
    status = selected.empty() ? tr("home.auto_select") : selected;
  }
  // An automatic group shows the member it is using underneath its tag.
  std::optional<std::string> member;
  if (auto now = engine.groupNows().find(selected);
      running && !isWaiting && now != engine.groupNows().end() && now->second != selected) {
    member = now->second;
  }
  upper_.set_text(member ? selected : tr("home.node_line"));
  main_.set_text(member ? *member : status);
  setTextStyle(upper_, 11 * s_, Pango::WEIGHT_NORMAL, scheme.outline);
  const Color mainColor = !running ? scheme.outline : strongText(scheme);
  setTextStyle(main_, 13 * s_, Pango::WEIGHT_SEMIBOLD, mainColor);

  if (isWaiting) {
    badge_.setContent(spinner_);
  } else {
    badge_.setContent(globe_);
    globe_.setColor(running ? scheme.primary : scheme.outline);
  }
  spinner_.set_visible(isWaiting);
  badge_.setFill(running ? scheme.primary.withAlpha(0.12)
                         : dark ? Color{1, 1, 1, 0.06} : Color{0, 0, 0, 0.04});

  const bool ready = running && !isWaiting;
  trailing_.set_visible(ready);
  if (ready) {
    bars_.show();
    chevron_.show();
    shownLatency_ = engine.resolveLatency(selected, engine.latencies(), engine.groupNows());
    shownLoading_ = engine.latencyLoading();
    bars_.setLatency(shownLatency_ ? std::optional<int>(static_cast<int>(*shownLatency_)) : std::nullopt);
    bars_.setLoading(shownLoading_);
  } else {
    bars_.setLoading(false);
  }
  chevron_.setColor(scheme.outline);
  pressable_->setEnabled(ready);
  pressable_->set_opacity(ready ? 1.0 : 0.5);
  pressable_->setAccessibleName(upper_.get_text() + " " + main_.get_text());
}

}  // namespace app
