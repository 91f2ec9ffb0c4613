#pragma once
// The outbound types the core knows, with the name its Clash API reports for
// each and whether the type needs a remote server.
#include <string_view>

namespace standin_core {

struct OutboundKind {
  std::string_view type;       // as in the configuration document
  std::string_view clashName;  // "type" in Clash API answers
  bool needsServer = false;    // "server" and "server_port" are required
  bool isGroup = false;        // lists member outbounds in "outbounds"
};

// nullptr for a type the core does not know.
const OutboundKind* findOutboundKind(std::string_view type);

}  // namespace standin_core
