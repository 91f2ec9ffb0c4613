// The configuration document for a 10,000-node subscription: outbounds,
// unique tags, region groups and the JSON text the core reads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

#include "app/services/log/app_logger.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_subscription.h"
#include "bench/large_subscription.h"

namespace {

// The 10,000 nodes, parsed once for every benchmark (the parse logs a line).
const app::NodeList& largeNodes() {
  static const app::NodeList nodes = [] {
    std::ostringstream quiet;
    app::appLogger.setConsole(quiet);
    app::NodeList parsed = app::SingboxSubscription::parseNodesFromSubscriptionText(
        bench::largeSubscriptionLinks(10000));
    app::appLogger.setConsole(std::cout);
    return parsed;
  }();
  return nodes;
}

app::SingboxConfigInputs inputsFor(const app::NodeList& nodes) {
  return {.nodes = nodes,
          .clashApiPort = 12440,
          .mixedPort = 12450,
          .dataDir = "/tmp/bench",
          .clashApiSecret = "0123456789abcdef"};
}

void BM_BuildConfig10k(benchmark::State& state) {
  const app::NodeList& nodes = largeNodes();
  std::size_t length = 0;
  for (auto _ : state) {
    const std::string document = app::SingboxConfigBuilder::buildConfigForNodes(inputsFor(nodes));
    length = document.size();
    benchmark::DoNotOptimize(document.data());
  }
  state.counters["nodes"] = static_cast<double>(nodes.size());
  state.counters["bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_BuildConfig10k)->Unit(benchmark::kMillisecond);

// The same document written in slices, as the core service writes it: the
// time reported is the longest single slice, the longest the main loop
// waits for it.
void BM_LongestConfigSlice10k(benchmark::State& state) {
  const app::SingboxConfigInputs inputs = inputsFor(largeNodes());
  int slices = 0;
  for (auto _ : state) {
    app::SingboxConfigDocument document(inputs, app::implementationSettings());
    std::chrono::duration<double> longest{0};
    slices = 0;
    for (bool done = false; !done; ++slices) {
      const auto start = std::chrono::steady_clock::now();
      done = document.step();
      longest = std::max<std::chrono::duration<double>>(longest,
                                                        std::chrono::steady_clock::now() - start);
    }
    state.SetIterationTime(longest.count());
    benchmark::DoNotOptimize(document.take());
  }
  state.counters["slices"] = slices;
}
BENCHMARK(BM_LongestConfigSlice10k)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
