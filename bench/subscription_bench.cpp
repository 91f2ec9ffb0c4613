// A large subscription: 10,000 share links of every protocol, base64-encoded
// the way panels serve them, parsed into node records.
#include <benchmark/benchmark.h>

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
  app::appLogger.setConsole(std::cout);
  state.counters["nodes"] = static_cast<double>(parsed);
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

}  // namespace
