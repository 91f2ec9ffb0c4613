#pragma once
// The advanced settings page: the address of the local proxy inbound that
// other programs can use, the switch that opens it to the local network,
// and the ways to the chain proxies and the routing rules with how many of
// each are enabled. Only the mixed inbound opens to the network; the core's
// control API stays on loopback.
#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/components/kit/icon.h"
#include "app/components/kit/pressable.h"
#include "app/components/kit/pull_to_refresh_list.h"
#include "app/runtime/task.h"
#include "app/screens/dash/settings/proxy/proxy_page_frame.h"

namespace app {

class AppServices;

class ProxySettingsPage : public ProxyPageFrame {
 public:
  // This machine's addresses, IPv4 and IPv6, in the system's order.
  using AddressLister = std::function<std::vector<std::string>()>;

  // `clashMode`: the proxy mode the settings page shows (none while the
  // core is not known to run); `onChanged` lets the settings page reload
  // it after a pull.
  ProxySettingsPage(AppServices& services, std::optional<std::string> clashMode,
                    std::function<void()> onChanged = nullptr, AddressLister addresses = nullptr);

  bool allowLan() const { return allowLan_; }
  const std::optional<std::string>& lanAddress() const { return lanAddress_; }
  int ruleCount() const { return ruleCount_; }
  int chainCount() const { return chainCount_; }
  // The address other programs use; none while the core is not known to run.
  std::optional<std::string> inboundAddress() const;

  Task<void> _setAllowLan(bool value);
  Task<bool> _refresh();

 private:
  void lookUpLanAddress();
  Task<void> loadCounts();
  Task<void> open(bool chains);
  void showAddress();
  void showCounts();
  void copyAddress();

  AppServices& services_;
  std::optional<std::string> clashMode_;
  std::function<void()> onChanged_;
  AddressLister addresses_;
  bool allowLan_ = false;
  std::optional<std::string> lanAddress_;
  int ruleCount_ = 0;
  int chainCount_ = 0;

  PullToRefreshList list_;
  Gtk::Box portValue_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Label address_;
  Icon copyIcon_{"content_copy", 16};
  Pressable* portRow_ = nullptr;
  Gtk::Switch lanSwitch_;
  Gtk::Label chainCountText_, ruleCountText_;
};

}  // namespace app
