#include "app/screens/dash/settings/proxy/proxy_settings_page.h"

#include <algorithm>

#include "app/components/shell/app_toast.h"
#include "app/components/shell/navigator.h"
#include "app/components/shell/shell.h"
#include "app/platform/clipboard.h"
#include "app/platform/lan_address.h"
#include "app/platform/localization.h"
#include "app/platform/preferences.h"
#include "app/screens/dash/settings/proxy/chain_proxy_page.h"
#include "app/screens/dash/settings/proxy/divided_card.h"
#include "app/screens/dash/settings/proxy/routing_rules_page.h"
#include "app/screens/text_style.h"
#include "app/services/app_services.h"
#include "app/services/singbox/chain_proxy_store.h"
#include "app/services/singbox/routing_rule_store.h"

namespace app {
namespace {

constexpr const char* kAllowLanKey = "allow_lan";

Gtk::Label& sectionLabel(const std::string& text) {
  auto* label = Gtk::manage(new Gtk::Label(text));
  setTextStyle(*label, 13, Pango::WEIGHT_SEMIBOLD);
  label->get_style_context()->add_class("oc-muted");
  label->set_xalign(0);
  label->set_margin_start(24);
  label->set_margin_top(16);
  label->set_margin_bottom(8);
  return *label;
}

// Title and subtitle on the left of a row, `end` on the right.
Gtk::Box& rowFace(const std::string& title, const std::string& subtitle, Gtk::Widget& end) {
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12));
  row->set_margin_start(16);
  row->set_margin_end(16);
  row->set_margin_top(14);
  row->set_margin_bottom(14);
  auto* texts = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 3));
  auto* heading = Gtk::manage(new Gtk::Label(title));
  setTextStyle(*heading, 15, Pango::WEIGHT_SEMIBOLD);
  heading->set_xalign(0);
  auto* detail = Gtk::manage(new Gtk::Label(subtitle));
  setTextStyle(*detail, 12);
  detail->get_style_context()->add_class("oc-muted");
  detail->set_xalign(0);
  detail->set_line_wrap(true);
  texts->pack_start(*heading, Gtk::PACK_SHRINK);
  texts->pack_start(*detail, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  end.set_valign(Gtk::ALIGN_CENTER);
  row->pack_end(end, Gtk::PACK_SHRINK);
  return *row;
}

// A count and a chevron: the end of the rows that open a page.
Gtk::Box& countEnd(Gtk::Label& count) {
  auto* end = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4));
  setTextStyle(count, 13);
  count.get_style_context()->add_class("oc-primary-text");
  auto* chevron = Gtk::manage(new Icon("chevron_right", 22));
  chevron->get_style_context()->add_class("oc-muted");
  end->pack_start(count, Gtk::PACK_SHRINK);
  end->pack_start(*chevron, Gtk::PACK_SHRINK);
  return *end;
}

}  // namespace

ProxySettingsPage::ProxySettingsPage(AppServices& services, std::optional<std::string> clashMode,
                                     std::function<void()> onChanged, AddressLister addresses)
    : ProxyPageFrame("settings.advanced"),
      services_(services),
      clashMode_(std::move(clashMode)),
      onChanged_(std::move(onChanged)),
      addresses_(addresses ? std::move(addresses) : AddressLister(interfaceAddresses)),
      list_([this] { return _refresh(); }) {
  Gtk::Box& content = list_.content();

  Pango::AttrList mono;
  Pango::AttrString family = Pango::Attribute::create_attr_family("monospace");
  mono.insert(family);
  setTextStyle(address_, 13);
  address_.set_attributes(mono);
  copyIcon_.get_style_context()->add_class("oc-primary-text");
  portValue_.pack_start(address_, Gtk::PACK_SHRINK);
  portValue_.pack_start(copyIcon_, Gtk::PACK_SHRINK);
  auto& portFace = rowFace(tr("settings.mixed_port"), tr("settings.mixed_port_desc"), portValue_);
  portRow_ = Gtk::manage(new Pressable(portFace, [this] { copyAddress(); }));
  portRow_->setAccessibleName(tr("settings.mixed_port"));

  lanSwitch_.get_accessible()->set_name(tr("settings.allow_lan_connection"));
  lanSwitch_.property_active().signal_changed().connect([this] {
    if (lanSwitch_.get_active() != allowLan_) detach(_setAllowLan(lanSwitch_.get_active()));
  });
  auto& lanRow =
      rowFace(tr("settings.allow_lan_connection"), tr("settings.allow_lan_desc"), lanSwitch_);

  auto* chainRow = Gtk::manage(new Pressable(
      rowFace(tr("chain.title"), tr("chain.entry_desc"), countEnd(chainCountText_)),
      [this] { detach(open(true)); }));
  chainRow->setAccessibleName(tr("chain.title"));
  auto* ruleRow = Gtk::manage(new Pressable(
      rowFace(tr("routing.title"), tr("routing.entry_desc"), countEnd(ruleCountText_)),
      [this] { detach(open(false)); }));
  ruleRow->setAccessibleName(tr("routing.title"));

  content.pack_start(sectionLabel(tr("settings.proxy_port")), Gtk::PACK_SHRINK);
  content.pack_start(dividedCard({portRow_, &lanRow}, 16), Gtk::PACK_SHRINK);
  content.pack_start(sectionLabel(tr("chain.title")), Gtk::PACK_SHRINK);
  content.pack_start(dividedCard({chainRow}, 16), Gtk::PACK_SHRINK);
  content.pack_start(sectionLabel(tr("routing.title")), Gtk::PACK_SHRINK);
  content.pack_start(dividedCard({ruleRow}, 16), Gtk::PACK_SHRINK);
  list_.setHasMore(false);
  body().pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
  body().show_all();

  allowLan_ = services_.preferences().getBool(kAllowLanKey).value_or(false);
  lanSwitch_.set_active(allowLan_);
  lookUpLanAddress();
  showAddress();
  showCounts();
  detach(loadCounts());
}

std::optional<std::string> ProxySettingsPage::inboundAddress() const {
  if (!clashMode_) return std::nullopt;
  const int port = services_.core().inboundPort();
  if (!allowLan_) return hostAndPort("127.0.0.1", port);
  return hostAndPort(lanAddress_.value_or("0.0.0.0"), port);
}

void ProxySettingsPage::lookUpLanAddress() {
  if (std::optional<std::string> found = firstLanAddress(addresses_())) lanAddress_ = found;
}

Task<void> ProxySettingsPage::loadCounts() {
  const auto alive = lifetime().guard();
  Task<std::vector<RoutingRule>> rulesLoading = RoutingRuleStore::load(services_.preferences());
  const std::vector<RoutingRule> rules = co_await rulesLoading;
  if (!alive) co_return;
  ruleCount_ = static_cast<int>(
      std::count_if(rules.begin(), rules.end(), [](const RoutingRule& rule) { return rule.enabled; }));
  Task<std::vector<ChainProxy>> chainsLoading =
      ChainProxyStore::load(services_.preferences(), services_.secrets());
  const std::vector<ChainProxy> chains = co_await chainsLoading;
  if (!alive) co_return;
  chainCount_ = static_cast<int>(std::count_if(
      chains.begin(), chains.end(), [](const ChainProxy& proxy) { return proxy.enabled; }));
  showCounts();
}

Task<void> ProxySettingsPage::open(bool chains) {
  const auto alive = lifetime().guard();
  std::unique_ptr<Screen> page;
  if (chains) {
    page = std::make_unique<ChainProxyPage>(services_);
  } else {
    page = std::make_unique<RoutingRulesPage>(services_);
  }
  Task<std::any> shown = Shell::of(*this).navigator().pushForResult(std::move(page));
  co_await shown;
  if (!alive) co_return;
  Task<void> counting = loadCounts();
  co_await counting;
}

Task<void> ProxySettingsPage::_setAllowLan(bool value) {
  const auto alive = lifetime().guard();
  allowLan_ = value;
  if (lanSwitch_.get_active() != value) lanSwitch_.set_active(value);
  showAddress();
  services_.preferences().setBool(kAllowLanKey, value);
  try {
    Task<void> writing = services_.preferences().commit();
    co_await writing;
  } catch (const PreferencesWriteError&) {
    co_return;
  }
  if (!alive || !services_.core().isRunning()) co_return;
  bool restarted = false;
  try {
    // The inbound's listen address is only read when the core starts.
    Task<bool> restarting = services_.core().restartCore();
    restarted = co_await restarting;
  } catch (const std::exception&) {
    restarted = false;
  }
  if (!alive || !restarted) co_return;
  AppToast::success(*this, tr(value ? "settings.lan_enabled" : "settings.lan_disabled"));
}

Task<bool> ProxySettingsPage::_refresh() {
  const auto alive = lifetime().guard();
  lookUpLanAddress();
  showAddress();
  Task<std::optional<nlohmann::json>> asking = services_.core().clashApi().fetchClashConfig();
  const std::optional<nlohmann::json> config = co_await asking;
  if (!alive) co_return false;
  if (config && config->is_object()) {
    const auto mode = config->find("mode");
    clashMode_ = mode != config->end() && mode->is_string()
                     ? std::optional<std::string>(mode->get<std::string>())
                     : std::nullopt;
    showAddress();
  }
  if (onChanged_) onChanged_();
  co_return true;
}

void ProxySettingsPage::showAddress() {
  const std::optional<std::string> address = inboundAddress();
  address_.set_text(address.value_or(tr("settings.not_running")));
  copyIcon_.set_visible(address.has_value());
  portRow_->setEnabled(address.has_value());
}

void ProxySettingsPage::showCounts() {
  chainCountText_.set_text(chainCount_ > 0 ? tr("chain.count", chainCount_) : "");
  ruleCountText_.set_text(ruleCount_ > 0 ? tr("routing.rule_count", ruleCount_) : "");
  chainCountText_.set_visible(chainCount_ > 0);
  ruleCountText_.set_visible(ruleCount_ > 0);
}

void ProxySettingsPage::copyAddress() {
  const std::optional<std::string> address = inboundAddress();
  if (!address) return;
  Clipboard::setText(*address);
  AppToast::success(*this, tr("settings.copied_addr", *address));
}

}  // namespace app
