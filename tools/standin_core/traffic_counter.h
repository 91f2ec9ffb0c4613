#pragma once
// Bytes relayed by the mixed inbound since the core started, both ways. The
// traffic stream reports the growth of these totals between two samples.
#include <cstdint>

namespace standin_core {

struct TrafficTotals {
  std::uint64_t up = 0;    // from proxy clients towards their destinations
  std::uint64_t down = 0;  // from destinations back to the clients

  TrafficTotals operator-(const TrafficTotals& earlier) const {
    return {up - earlier.up, down - earlier.down};
  }
};

class TrafficCounter {
 public:
  void countUp(std::uint64_t bytes) { totals_.up += bytes; }
  void countDown(std::uint64_t bytes) { totals_.down += bytes; }
  TrafficTotals totals() const { return totals_; }

 private:
  TrafficTotals totals_;
};

}  // namespace standin_core
