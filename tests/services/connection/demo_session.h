#pragma once
// What a test needs to run the connection engine for real: the stand-in
// core where the core service looks for its program, and the demo account
// signed in on the active panel client.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/services/request.h"
#include "tests/support/manual_clock.h"
#include "tools/demo_panel/demo_panel.h"

namespace test_services {

// The stand-in core and two placeholder rule sets in the support folder.
void installStandinCore();
// Signs the demo account in through the session's client and holds its
// token, as after a sign-in; the panel's request log starts empty after.
void signInDemoAccount(demo_panel::DemoPanel& panel, app::PanelSession& session);
// The same against a panel of another process.
void signInDemoAccount(app::PanelSession& session);

// The demo settings point the delay tests at the panel's /generate_204 on
// this port, so an engine test's panel listens there.
inline constexpr int kDemoPanelPort = 18080;
// Whether 127.0.0.1:port can be listened on now.
bool loopbackPortFree(int port);

// For a fixture's SetUp: the demo panel's port must be free. A developer's
// running demo skips the test; under CI nothing else may hold it, so it fails.
#define REQUIRE_DEMO_PANEL_PORT()                                                          \
  do {                                                                                     \
    if (!::test_services::loopbackPortFree(::test_services::kDemoPanelPort)) {             \
      if (g_strcmp0(g_getenv("CI"), "true") == 0) FAIL() << "127.0.0.1:18080 is taken";     \
      GTEST_SKIP() << "127.0.0.1:18080 is taken (a demo panel running?)";                  \
    }                                                                                      \
  } while (false)

// Runs the loop with the manual clock moving 2.5 times faster than real
// time until `done` holds (30 s of real time at most). Faster would let the
// clock's time-outs overtake real connections on a loaded machine.
bool runUntil(testing_support::ManualClock& clock, const std::function<bool()>& done);
// The loop and the manual clock for `span` of the clock's time.
void runFor(testing_support::ManualClock& clock, std::chrono::milliseconds span);

}  // namespace test_services
