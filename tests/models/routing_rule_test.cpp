/*
 * Checks that stored routing rules load leniently and are written with a fixed key order. Each
 * load case gives a JSON value and the full rule expected from it, so the fallbacks for absent or
 * unusable fields are compared together. The final test writes a rule, pins its text and loads it
 * again.
 */
#include "app/models/routing_rule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace app {

static void PrintTo(const RoutingRule& rule, std::ostream* out) {
  *out << rule.toJson().dump();
}

namespace {

using nlohmann::json;

// Makes callers name all five fields, so a case states its fallbacks openly and does not lean on
// the defaults of RoutingRule.
RoutingRule rule(std::string type, std::string value, std::string comment, std::string outbound,
                 bool enabled) {
  // The values are matched to the members by position, so this order has to follow the declaration
  // of RoutingRule.
  return {std::move(type), std::move(value), std::move(comment), std::move(outbound), enabled};
}

struct LoadCase {
  std::string name;
  json stored;
  RoutingRule expected;
};

class RoutingRuleLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(RoutingRuleLoadTest, ReadsLeniently) {
  EXPECT_EQ(RoutingRule::fromJson(GetParam().stored), GetParam().expected);
}

// An outbound is matched exactly: "Direct" is as unknown as "reject", and both become "proxy".
// Just a JSON boolean can switch a rule off, so the text "false" and the number 0 leave it
// enabled. Even an array in place of the object gives a complete default rule.
INSTANTIATE_TEST_SUITE_P(
    Stored, RoutingRuleLoadTest,
    ::testing::Values(
        LoadCase{"complete",
                 {{"enabled", false},
                  {"outbound", "direct"},
                  {"comment", "work"},
                  {"value", "a.cn\nb.cn"},
                  {"type", "domain_suffix"}},
                 rule("domain_suffix", "a.cn\nb.cn", "work", "direct", false)},
        LoadCase{"blockKept", {{"outbound", "block"}}, rule("", "", "", "block", true)},
        LoadCase{
            "unknownOutboundIsProxy", {{"outbound", "reject"}}, rule("", "", "", "proxy", true)},
        LoadCase{"outboundCaseMatters", {{"outbound", "Direct"}}, rule("", "", "", "proxy", true)},
        LoadCase{"enabledMissing", {{"type", "ip_cidr"}}, rule("ip_cidr", "", "", "proxy", true)},
        LoadCase{"enabledAsTextStaysOn", {{"enabled", "false"}}, rule("", "", "", "proxy", true)},
        LoadCase{"enabledZeroStaysOn", {{"enabled", 0}}, rule("", "", "", "proxy", true)},
        LoadCase{"nonTextInTextForm",
                 {{"type", 7}, {"value", 1.5}, {"comment", nullptr}},
                 rule("7", "1.5", "", "proxy", true)},
        LoadCase{"notAnObject", json::array({"domain"}), rule("", "", "", "proxy", true)}),
    [](const auto& info) { return info.param.name; });

TEST(RoutingRuleJsonTest, WritesKeysInTheirFixedOrder) {
  const RoutingRule stored = rule("domain", "x.com", "note", "block", false);
  EXPECT_EQ(
      stored.toJson().dump(),
      R"({"type":"domain","value":"x.com","comment":"note","outbound":"block","enabled":false})");
  // The rule is disabled and uses "block", so a field lost on the way would fall back to another
  // value and show.
  EXPECT_EQ(RoutingRule::fromJson(json(stored.toJson())), stored);
}

}  // namespace
}  // namespace app
