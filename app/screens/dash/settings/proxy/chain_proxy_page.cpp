#include "app/screens/dash/settings/proxy/chain_proxy_page.h"

#include "app/platform/localization.h"
#include "app/screens/dash/settings/proxy/chain_proxy_editor.h"
#include "app/screens/dash/settings/proxy/detour_candidates.h"
#include "app/services/app_services.h"
#include "app/services/singbox/chain_proxy_store.h"

namespace app {

ChainProxyPage::ChainProxyPage(AppServices& services)
    : AppliedListPage(services, "chain", "link", "chain.hint") {
  detach(load());
}

Task<void> ChainProxyPage::load() {
  const auto alive = lifetime().guard();
  Task<std::vector<ChainProxy>> loading =
      ChainProxyStore::load(services_.preferences(), services_.secrets());
  std::vector<ChainProxy> proxies = co_await loading;
  if (!alive) co_return;
  proxies_ = std::move(proxies);
  candidates_ = loadDetourCandidates(services_.preferences());
  rebuild();
}

void ChainProxyPage::rebuild() {
  std::vector<Row> rows;
  for (const ChainProxy& proxy : proxies_) {
    rows.push_back(Row{.icon = "lan",
                       .title = proxy.name,
                       .badge = tr(proxy.type == "http" ? "chain.type_http" : "chain.type_socks"),
                       .subtitle = tr("chain.via", detourDisplay(proxy.detour, candidates_)),
                       .enabled = proxy.enabled,
                       .switchName = proxy.name + " · " + tr("common.enabled")});
  }
  showRows(std::move(rows));
}

void ChainProxyPage::onOpen(std::size_t index) { detach(_showEditor(index)); }
void ChainProxyPage::onAdd() { detach(_showEditor(std::nullopt)); }
void ChainProxyPage::onToggle(std::size_t index, bool value) { _toggle(index, value); }

void ChainProxyPage::_toggle(std::size_t index, bool value) {
  if (index >= proxies_.size() || proxies_[index].enabled == value) return;
  proxies_[index].enabled = value;
  // The switch that called stays until its handler has returned.
  Glib::signal_idle().connect_once([this, alive = lifetime().guard()] {
    if (alive) rebuild();
  });
  detach(persist());
}

Task<void> ChainProxyPage::_showEditor(std::optional<std::size_t> index) {
  const auto alive = lifetime().guard();
  std::optional<ChainProxy> proxy;
  std::vector<std::string> otherNames;
  for (std::size_t at = 0; at < proxies_.size(); ++at) {
    if (index && at == *index) {
      proxy = proxies_[at];
    } else {
      otherNames.push_back(proxies_[at].name);
    }
  }
  Task<std::optional<ChainProxyEdit>> editing =
      ChainProxyEditor::show(*this, proxy, otherNames, candidates_);
  const std::optional<ChainProxyEdit> edit = co_await editing;
  if (!alive || !edit) co_return;
  if (proxy && *index < proxies_.size()) {
    if (edit->deleted) {
      proxies_.erase(proxies_.begin() + static_cast<std::ptrdiff_t>(*index));
    } else if (edit->saved) {
      proxies_[*index] = *edit->saved;
    }
  } else if (edit->saved) {
    proxies_.push_back(*edit->saved);
  }
  rebuild();
  Task<void> persisting = persist();
  co_await persisting;
}

Task<void> ChainProxyPage::persist() {
  Task<void> saving = ChainProxyStore::save(proxies_, services_.preferences(), services_.secrets());
  return _persistAndMark(std::move(saving));
}

}  // namespace app
