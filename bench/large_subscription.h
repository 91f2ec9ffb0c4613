#pragma once
// Real-world-shaped share links for the benchmarks: the six protocols in
// turn, with names in Chinese and English, transports and TLS settings.
#include <string>

namespace bench {

// `count` links, one per line.
std::string largeSubscriptionLinks(int count);

}  // namespace bench
