#pragma once
// Share links of the demo nodes, as a subscription lists them, and the
// credential each node expects from a user.
#include <string>

#include "tools/demo_panel/panel_state.h"

namespace demo_panel {

// The user's uuid, except for shadowsocks 2022 ciphers, whose password is
// "server key:user key" derived from the node's creation time and the uuid.
std::string nodeCredential(const DemoNode& node, const std::string& uuid);

// One link: "vmess://", "vless://", "trojan://", "ss://", "hysteria2://" or
// "anytls://" according to the node's protocol.
std::string shareLink(const DemoNode& node, const std::string& uuid);

// A placeholder shadowsocks link whose name carries account information
// ("剩余流量：…"), the way panels put facts into subscriptions.
std::string infoLink(const std::string& name, const std::string& uuid);

}  // namespace demo_panel
