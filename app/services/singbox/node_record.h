#pragma once
// A proxy node as the link parsers make it: "protocol", "name", "address",
// "port", "uuid" (VMess and VLESS) and the protocol's "rawConfig" map. A
// record is made whole by a parser and only read afterwards.
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

using NodeRecord = nlohmann::json;
using NodeList = std::vector<NodeRecord>;

}  // namespace app
