/*
 * Looks up an outbound type in a fixed table by linear search. The match is exact and
 * case-sensitive, and the returned pointer refers to static storage, so callers may keep it and
 * must not free it.
 */
#include "tools/standin_core/outbound_kinds.h"

#include <array>

namespace standin_core {

namespace {

// The two flags are needsServer, then isGroup; no row sets both. The array takes its size from the
// list, so a new type needs only a row.
constexpr std::array kKinds{
    OutboundKind{"direct", "Direct", false, false},
    OutboundKind{"block", "Reject", false, false},
    OutboundKind{"dns", "DNS", false, false},
    OutboundKind{"selector", "Selector", false, true},
    OutboundKind{"urltest", "URLTest", false, true},
    OutboundKind{"vmess", "VMess", true, false},
    OutboundKind{"vless", "VLESS", true, false},
    OutboundKind{"trojan", "Trojan", true, false},
    OutboundKind{"shadowsocks", "Shadowsocks", true, false},
    OutboundKind{"hysteria", "Hysteria", true, false},
    OutboundKind{"hysteria2", "Hysteria2", true, false},
    OutboundKind{"anytls", "AnyTLS", true, false},
    OutboundKind{"tuic", "TUIC", true, false},
    OutboundKind{"shadowtls", "ShadowTLS", true, false},
    OutboundKind{"ssh", "SSH", true, false},
    OutboundKind{"http", "HTTP", true, false},
    OutboundKind{"socks", "Socks", true, false},
};

}  // namespace

const OutboundKind* findOutboundKind(std::string_view type) {
  for (const OutboundKind& kind : kKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

}  // namespace standin_core
