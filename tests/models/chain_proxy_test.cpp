/*
 * Checks how a ChainProxy is read from stored JSON and written back. The load cases run through
 * one parameterised test that compares whole records, so a field that should have kept its default
 * is checked along with the one that was set. Apart from the complete record, the expected values
 * start from the defaults and change just the fields under test. The last test pins the exact text
 * written and reads it back.
 */
#include "app/models/chain_proxy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace app {

// gtest finds this by argument-dependent lookup, so it has to stand in the namespace of ChainProxy
// itself and not in the unnamed one below. A failed comparison then shows the record as JSON.
static void PrintTo(const ChainProxy& proxy, std::ostream* out) {
  *out << proxy.toJson().dump();
}

namespace {

using nlohmann::json;

// The record a stored object with only `changes` loads as: the defaults
// with those fields set.
template <class Change>
ChainProxy defaultsWith(Change change) {
  ChainProxy proxy;
  change(proxy);
  return proxy;
}

struct LoadCase {
  // Becomes part of the gtest name, so it must be unique in the suite and made of letters, digits
  // or underscores.
  std::string name;
  json stored;
  ChainProxy expected;
};

class ChainProxyLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ChainProxyLoadTest, ReadsLeniently) {
  EXPECT_EQ(ChainProxy::fromJson(GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ChainProxyLoadTest,
    ::testing::Values(
        LoadCase{"complete",
                 {{"enabled", false},
                  {"detour", "HK 01"},
                  {"password", "pw"},
                  {"username", "user"},
                  {"port", 1080},
                  {"server", "proxy.example"},
                  {"type", "http"},
                  {"name", "office"}},
                 ChainProxy{"office", "http", "proxy.example", 1080, "user", "pw", "HK 01", false}},
        LoadCase{"nothingStored", json::object(), ChainProxy{}},
        LoadCase{"portAsText", {{"port", "1080"}}, defaultsWith([](auto& p) { p.port = 1080; })},
        LoadCase{"portUnparsable", {{"port", "x"}}, ChainProxy{}},
        LoadCase{"portBeyondAnyInteger", {{"port", "99999999999"}}, ChainProxy{}},
        LoadCase{
            "portOutOfRangeKept", {{"port", 70000}}, defaultsWith([](auto& p) { p.port = 70000; })},
        LoadCase{"unknownTypeIsSocks", {{"type", "https"}}, ChainProxy{}},
        LoadCase{"blankDetourIsTheAutomaticGroup", {{"detour", "   "}}, ChainProxy{}},
        LoadCase{"fullWidthBlankDetour", {{"detour", "\u3000"}}, ChainProxy{}},
        LoadCase{"detourKeptUntrimmed", {{"detour", " JP 2 "}}, defaultsWith([](auto& p) {
                   // Blankness is judged without regard to the spaces, but a detour that has other
                   // text keeps them.
                   p.detour = " JP 2 ";
                 })},
        LoadCase{"enabledAsTextStaysOn", {{"enabled", "false"}}, ChainProxy{}},
        LoadCase{"nonTextInTextForm", {{"name", 42}, {"username", true}}, defaultsWith([](auto& p) {
                   p.name = "42";
                   p.username = "true";
                 })}),
    [](const auto& info) { return info.param.name; });

TEST(ChainProxyJsonTest, DefaultsAreSocksThroughTheAutomaticGroup) {
  // The load cases compare against ChainProxy{} and would still pass if a default changed, so the
  // values are spelled out here.
  const ChainProxy proxy;
  EXPECT_EQ(proxy.type, "socks");
  EXPECT_EQ(proxy.detour, "自动选择（推荐）");
  EXPECT_TRUE(proxy.enabled);
}

TEST(ChainProxyJsonTest, WritesKeysInTheirFixedOrder) {
  const ChainProxy proxy{"office", "socks", "10.0.0.2", 1080, "u", "p", "HK", true};
  EXPECT_EQ(proxy.toJson().dump(),
            R"({"name":"office","type":"socks","server":"10.0.0.2","port":1080,"username":"u",)"
            R"("password":"p","detour":"HK","enabled":true})");
  // json sorts its keys, so this also shows that reading does not depend on the written order.
  EXPECT_EQ(ChainProxy::fromJson(json(proxy.toJson())), proxy);
}

}  // namespace
}  // namespace app
