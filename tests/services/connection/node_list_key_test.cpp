#include <gtest/gtest.h>

#include "app/services/connection/connection_controller.h"

namespace {

using app::NodeList;
using app::nodeListKey;
using nlohmann::json;

TEST(NodeListKey, SameServersInAnotherOrderGiveTheSameKey) {
  const NodeList first = {json{{"address", "b.example"}, {"port", 443}, {"protocol", "vless"}},
                          json{{"address", "a.example"}, {"port", 8443}, {"protocol", "trojan"}}};
  const NodeList second = {first[1], first[0]};
  EXPECT_EQ(nodeListKey(first), nodeListKey(second));
  EXPECT_EQ(nodeListKey(first), "a.example:8443:trojan|b.example:443:vless");
}

TEST(NodeListKey, ReadsTheCoreFieldNamesWhenThePanelNamesAreMissing) {
  const NodeList nodes = {json{{"server", "s.example"}, {"server_port", 1}, {"type", "vmess"}},
                          json{{"name", "bare"}}};
  EXPECT_EQ(nodeListKey(nodes), "::|s.example:1:vmess");
  EXPECT_EQ(nodeListKey({}), "");
}

TEST(NodeListKey, AChangedPortChangesTheKey) {
  NodeList nodes = {json{{"address", "h"}, {"port", 1}, {"protocol", "vless"}}};
  const std::string before = nodeListKey(nodes);
  nodes[0]["port"] = 2;
  EXPECT_NE(nodeListKey(nodes), before);
}

}  // namespace
