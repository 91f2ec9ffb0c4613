// libFuzzer target: whatever the bytes, the link parsers, the subscription
// text reader and the panel-node conversion return or refuse, and never
// crash, throw or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/services/log/app_logger.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/singbox_subscription.h"

namespace {

// Unparsable subscriptions log a warning each; keep them off the console.
std::ostream& silentConsole() {
  static std::ostream silent(nullptr);
  return silent;
}

// Inputs that are JSON objects also stand in for the panel's node objects,
// read in both layouts, and the links they give go back through the parsers.
void convertAsPanelNode(std::string_view text) {
  const nlohmann::json node = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!node.is_object()) return;
  for (app::NodeLayout layout : {app::NodeLayout::v2board, app::NodeLayout::xboard}) {
    const std::optional<std::string> link = app::SingboxSubscription::_nativeToUri(
        "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c", node, layout);
    if (link) app::SingboxSubscription::_parseNodeUri(*link);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  app::appLogger.setConsole(silentConsole());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  app::SingboxSubscription::_parseNodeUri(text);
  app::ProtoUtils::decodeBase64Flex(text);
  app::SingboxSubscription::parseNodesFromSubscriptionText(text);
  convertAsPanelNode(text);
  return 0;
}
