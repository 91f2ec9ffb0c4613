#pragma once
// Everything one configuration document asks the core to run: the cache-file
// lock, the mixed inbound, the Clash API and the groups' state.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tools/standin_core/cache_file_lock.h"
#include "tools/standin_core/clash_api.h"
#include "tools/standin_core/config_check.h"
#include "tools/standin_core/groups_state.h"
#include "tools/standin_core/mixed_inbound.h"
#include "tools/standin_core/traffic_counter.h"

namespace standin_core {

class CoreService {
 public:
  CoreService(std::string configPath, std::chrono::milliseconds clashApiDelay);

  // Reads the document and starts what it asks for; throws CoreError.
  void start();
  // Re-reads the document (SIGHUP). One that fails to load or start leaves
  // the running service untouched and prints an error line. What a new
  // document keeps (the same inbound or controller address, the same cache
  // file) stays up, with its connections.
  void reload();

 private:
  // Takes the new document: everything that can fail is prepared before
  // anything changes, so a failure leaves the old document in force.
  void apply(CoreConfig next, std::chrono::milliseconds clashApiDelay);

  std::string configPath_;
  std::chrono::milliseconds clashApiDelay_;
  std::shared_ptr<TrafficCounter> traffic_ = std::make_shared<TrafficCounter>();
  GroupsState groups_;
  std::optional<CoreConfig> config_;
  std::unique_ptr<CacheFileLock> cacheLock_;
  std::unique_ptr<MixedInbound> inbound_;
  std::unique_ptr<ClashApi> clashApi_;
};

}  // namespace standin_core
