// The configuration document for a 10,000-node subscription: outbounds,
// unique tags, region groups and the JSON text the core reads.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <string>

#include "app/services/log/app_logger.h"
#include "app/services/singbox/singbox_config_builder.h"
#include "app/services/singbox/singbox_subscription.h"
#include "bench/large_subscription.h"

namespace {

// Parsing happens once, ahead of the loop, so the timing covers only the building of the document.
void BM_BuildConfig10k(benchmark::State& state) {
  std::ostringstream quiet;
  // Keeps log output of the parse away from the benchmark's report. The console is put back right
  // after, as `quiet` lives only in this function.
  app::appLogger.setConsole(quiet);
  const app::NodeList nodes =
      app::SingboxSubscription::parseNodesFromSubscriptionText(bench::largeSubscriptionLinks(10000));
  app::appLogger.setConsole(std::cout);
  std::size_t length = 0;
  for (auto _ : state) {
    const std::string document = app::SingboxConfigBuilder::buildConfigForNodes(
        app::SingboxConfigInputs{.nodes = nodes,
                                 .clashApiPort = 12440,
                                 .mixedPort = 12450,
                                 .dataDir = "/tmp/bench",
                                 .clashApiSecret = "0123456789abcdef"});
    length = document.size();
    // Marks the result as used, so the compiler cannot drop the build.
    benchmark::DoNotOptimize(document.data());
  }
  // Counts the nodes that came out of the parse; a value below 10,000 means that some links were
  // not accepted.
  state.counters["nodes"] = static_cast<double>(nodes.size());
  state.counters["bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_BuildConfig10k)->Unit(benchmark::kMillisecond);

}  // namespace
