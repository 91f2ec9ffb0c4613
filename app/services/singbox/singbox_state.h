#pragma once
// The core service's state. Only SingboxService's own files touch it;
// everything else reads it through SingboxService.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/platform/child_process.h"
#include "app/services/singbox/node_record.h"

namespace app {

inline constexpr int kFirstInboundPort = 12450;
inline constexpr int kDefaultClashApiPort = 12440;

struct SingboxState {
  // The running core started by this service; null when none runs.
  std::shared_ptr<ChildProcess> currentProcess;
  int inboundPort = kFirstInboundPort;
  std::string clashApiAddress = "127.0.0.1:" + std::to_string(kDefaultClashApiPort);
  std::string clashApiSecret;
  SharedNodeList lastNodes;
  bool tunEnabled = false;
  std::optional<std::string> plainConfigPath;
  // Only the newest scheduled clean-up may delete the plain file.
  unsigned cleanupGeneration = 0;
  std::optional<std::string> configKeyCache;
  std::function<void()> onCoreRestarted;
  // Run when a core that had started ends without being stopped, with its
  // last error line.
  std::function<void(const std::string& lastErrorLine)> onCoreExited;
  // A hot reload waits for the core: a death then is the reload's failure,
  // which the reload reports and recovers from itself.
  bool reloadWaiting = false;
  // Why the last restartCore failed: the core's last error line, or the error.
  std::string lastRestartFailure;
};

}  // namespace app
