#pragma once
// The user's chain proxies: extra SOCKS5 or HTTP proxies the core reaches
// through one of the subscription's outbounds, offered in the node
// selector. Opened from the proxy settings page.
#include <optional>
#include <string>
#include <vector>

#include "app/models/chain_proxy.h"
#include "app/screens/dash/settings/proxy/applied_list_page.h"

namespace app {

class ChainProxyPage : public AppliedListPage {
 public:
  explicit ChainProxyPage(AppServices& services);

  const std::vector<ChainProxy>& proxies() const { return proxies_; }
  const std::vector<std::string>& detourCandidates() const { return candidates_; }

  Task<void> _showEditor(std::optional<std::size_t> index);
  void _toggle(std::size_t index, bool value);

 protected:
  void onOpen(std::size_t index) override;
  void onToggle(std::size_t index, bool value) override;
  void onAdd() override;

 private:
  Task<void> load();
  Task<void> persist();
  void rebuild();

  std::vector<ChainProxy> proxies_;
  std::vector<std::string> candidates_;
};

}  // namespace app
