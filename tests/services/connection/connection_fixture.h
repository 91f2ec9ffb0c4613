#pragma once
// The connection engine with no widget at all: its own services against the
// demo panel (signed in as the demo account) and the stand-in core, on a
// manual clock. The core is stopped before and after each test.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/services/app_services.h"
#include "tests/services/log/log_capture.h"
#include "tests/support/manual_clock.h"
#include "tools/demo_panel/demo_panel.h"

namespace test_services {

class ConnectionFixture : public LogCapture {
 protected:
  void SetUp() override;
  void TearDown() override;

  app::ConnectionController& engine() { return services_->connection(); }
  app::SingboxService& core() { return services_->core(); }

  bool runUntil(const std::function<bool()>& done);
  void runFor(std::chrono::milliseconds span);
  // Starts the engine and runs until the selector answered and the first
  // latencies are in.
  bool startUntilSelectorReady();
  // Runs the task to its end on the loop and the clock, and rethrows its error.
  void finish(app::Task<void> task);
  // A pkexec on PATH that runs `script` instead of the authorisation prompt.
  void fakePkexec(const std::string& script);
  std::size_t logLinesWith(const std::string& text) const;

  testing_support::ManualClock clock_;  // first: outlives every timer
  demo_panel::DemoPanel panel;
  std::unique_ptr<app::AppServices> services_;

 private:
  std::string savedPath_;
};

}  // namespace test_services
