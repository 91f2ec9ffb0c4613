#pragma once
// The stand-in core as the Clash API client meets it: a child process with a
// small document (the selector "节点选择" over the automatic group and three
// nodes whose tags need encoding in paths, a mixed inbound, the Clash API
// with a secret) on free loopback ports. While it runs, the given core
// service's state points at its Clash API, as after a connect.
#include <gio/gio.h>

#include <memory>
#include <string>

#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/singbox/singbox_service.h"
#include "tests/services/log/log_capture.h"

namespace test_services {

inline constexpr const char* kHongKongNode = "🇭🇰 香港 01";
inline constexpr const char* kSlashNode = "a/b 节点";
inline constexpr const char* kOddNode = "HK #2 ?x=1 100%";

// A test with a core service of its own, over the process's preferences and
// secret store.
class CoreServiceTest : public LogCapture {
 protected:
  app::SingboxService service_{app::Preferences::instance(), app::SecretStore::instance()};
  app::SingboxClashApi& api() { return service_.clashApi(); }
};

// Points a core service's Clash API address and secret elsewhere for the
// object's lifetime.
class ClashApiTarget {
 public:
  ClashApiTarget(app::SingboxState& state, const std::string& address, const std::string& secret);
  ~ClashApiTarget();
  ClashApiTarget(const ClashApiTarget&) = delete;
  ClashApiTarget& operator=(const ClashApiTarget&) = delete;

 private:
  app::SingboxState& state_;
  std::string savedAddress_;
  std::string savedSecret_;
};

// The tag of the index-th node a core with more nodes has: "node 0", "node 1"…
std::string numberedNodeTag(int index);

class StandinClashCore {
 public:
  // Starts the core and waits until its Clash API answers; the test fails
  // (and this throws) when it does not within a few seconds. `moreNodes`
  // numbered nodes join the selector after the three named ones.
  StandinClashCore(app::SingboxState& state, std::string secret, int moreNodes = 0);
  ~StandinClashCore();
  StandinClashCore(const StandinClashCore&) = delete;
  StandinClashCore& operator=(const StandinClashCore&) = delete;

  int clashApiPort() const { return clashApiPort_; }
  int mixedPort() const { return mixedPort_; }
  // Ends the core at once, as a crash would.
  void kill();

 private:
  app::SingboxState& state_;
  std::string dir_;
  int clashApiPort_ = 0;
  int mixedPort_ = 0;
  std::string secret_;
  GSubprocess* process_ = nullptr;
  std::unique_ptr<ClashApiTarget> target_;
};

}  // namespace test_services
