// A large subscription: 10,000 share links of every protocol, base64-encoded
// the way panels serve them, parsed into node records.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <iostream>
#include <sstream>
#include <string>

#include "app/platform/base64.h"
#include "app/services/log/app_logger.h"
#include "app/services/singbox/protocols/proto_utils.h"
#include "app/services/singbox/singbox_subscription.h"
#include "bench/large_subscription.h"

namespace {

void BM_ParseSubscription10k(benchmark::State& state) {
  const std::string text = app::base64Encode(bench::largeSubscriptionLinks(10000));
  std::ostringstream quiet;
  app::appLogger.setConsole(quiet);
  std::size_t parsed = 0;
  for (auto _ : state) {
    const app::NodeList nodes = app::SingboxSubscription::parseNodesFromSubscriptionText(text);
    parsed = nodes.size();
    benchmark::DoNotOptimize(nodes.data());
  }
  // What the parsed list holds on the heap, per node.
  const std::size_t before = mallinfo2().uordblks;
  const app::NodeList held = app::SingboxSubscription::parseNodesFromSubscriptionText(text);
  const std::size_t after = mallinfo2().uordblks;
  app::appLogger.setConsole(std::cout);
  state.counters["nodes"] = static_cast<double>(parsed);
  state.counters["heap_bytes_per_node"] =
      static_cast<double>(after - before) / static_cast<double>(held.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_ParseSubscription10k)->Unit(benchmark::kMillisecond);

// The share of the above that only undoes the panel's Base64.
void BM_DecodeSubscription10k(benchmark::State& state) {
  const std::string text = app::base64Encode(bench::largeSubscriptionLinks(10000));
  for (auto _ : state) {
    const std::optional<std::string> links = app::ProtoUtils::decodeBase64Flex(text);
    benchmark::DoNotOptimize(links->data());
  }
}
BENCHMARK(BM_DecodeSubscription10k)->Unit(benchmark::kMillisecond);

// The panel's own server list instead: 10,000 node objects in the V2Board
// layout, each turned into a link and parsed, as the native path does.
void BM_NativeNodes10k(benchmark::State& state) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < 10000; ++i) {
    list.push_back(
        {{"type", i % 2 == 0 ? "vless" : "trojan"},
         {"host", "n" + std::to_string(i) + ".example.net"},
         {"port", 443},
         {"name", "香港 " + std::to_string(i)},
         {"tls", 1},
         {"network", "ws"},
         {"network_settings", {{"path", "/ws"}, {"headers", {{"Host", "cdn.example.net"}}}}},
         {"tls_settings", {{"server_name", "cdn.example.net"}}}});
  }
  std::size_t parsed = 0;
  for (auto _ : state) {
    parsed = 0;
    for (const nlohmann::json& node : list) {
      const std::optional<std::string> link = app::SingboxSubscription::_nativeToUri(
          "8c4f2a6e-3b1d-4e5f-9a7c-2d6b8e0f1a3c", node, app::NodeLayout::v2board);
      if (link && app::SingboxSubscription::_parseNodeUri(*link)) ++parsed;
    }
  }
  state.counters["nodes"] = static_cast<double>(parsed);
}
BENCHMARK(BM_NativeNodes10k)->Unit(benchmark::kMillisecond);

}  // namespace
