/*
 * Chooses between the two node layouts by one exact, case-sensitive comparison, with V2Board as
 * the fallback.
 */
#include "app/services/singbox/protocols/node_layout.h"

#include "app/config/config.h"

namespace app {

NodeLayout nodeLayoutFor(std::string_view backendType) {
  return backendType == "XBoard" ? NodeLayout::xboard : NodeLayout::v2board;
}

NodeLayout nodeLayoutFromConfig() {
  return nodeLayoutFor(config("backend_type").value_or(""));
}

}  // namespace app
