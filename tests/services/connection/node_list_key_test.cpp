#include <gtest/gtest.h>

#include "app/services/connection/connection_controller.h"

namespace {

using app::NodeList;
using app::nodeListKey;
using app::NodeRecord;
using nlohmann::json;

TEST(NodeListKey, SameServersInAnotherOrderGiveTheSameKey) {
  const NodeList first = {
      NodeRecord::fromJson({{"address", "b.example"}, {"port", 443}, {"protocol", "vless"}}),
      NodeRecord::fromJson({{"address", "a.example"}, {"port", 8443}, {"protocol", "trojan"}})};
  const NodeList second = {first[1], first[0]};
  EXPECT_EQ(nodeListKey(first), nodeListKey(second));
  EXPECT_EQ(nodeListKey(first), "a.example:8443:trojan|b.example:443:vless");
}

TEST(NodeListKey, ReadsTheCoreFieldNamesWhenThePanelNamesAreMissing) {
  const NodeList nodes = {
      NodeRecord::fromJson({{"server", "s.example"}, {"server_port", 1}, {"type", "vmess"}}),
      NodeRecord::fromJson({{"name", "bare"}})};
  EXPECT_EQ(nodeListKey(nodes), "::|s.example:1:vmess");
  EXPECT_EQ(nodeListKey({}), "");
}

TEST(NodeListKey, AChangedPortChangesTheKey) {
  NodeList nodes = {NodeRecord::fromJson({{"address", "h"}, {"port", 1}, {"protocol", "vless"}})};
  const std::string before = nodeListKey(nodes);
  nodes[0] = NodeRecord::fromJson({{"address", "h"}, {"port", 2}, {"protocol", "vless"}});
  EXPECT_NE(nodeListKey(nodes), before);
}

}  // namespace
