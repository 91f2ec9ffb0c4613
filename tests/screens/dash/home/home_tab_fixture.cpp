#include "tests/screens/dash/home/home_tab_fixture.h"

#include <gio/gio.h>

#include "app/platform/preferences.h"
#include "app/services/singbox/singbox_service.h"
#include "app/services/singbox/singbox_state.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"

namespace home_test {

namespace {

using namespace std::chrono_literals;

constexpr int kDemoPanelPort = 18080;

// Whether 127.0.0.1:port can be listened on now.
bool portFree(int port) {
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
  const bool bound = g_socket_bind(socket, address, TRUE, nullptr);
  g_object_unref(address);
  g_object_unref(loopback);
  g_socket_close(socket, nullptr);
  g_object_unref(socket);
  return bound;
}

}  // namespace

HomeScreen::HomeScreen() : home([this] { ++plansOpened; }) {
  pack_start(home, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void HomeTabFixture::SetUp() {
  // The probe has to run before the panel takes the port, or it would find the port taken by the
  // test itself.
  if (!portFree(kDemoPanelPort)) GTEST_SKIP() << "127.0.0.1:18080 is taken (a demo panel running?)";
  panel.options().port = kDemoPanelPort;
  ScreenHarness::SetUp();
  // A skip or fatal failure in the base class only leaves that function, so it must be checked
  // again here.
  if (IsSkipped() || HasFatalFailure()) return;
  testing_support::runToEnd(app::SingboxService::stop());
  // Clean-ups of an earlier test may still be pending: the counter carries on.
  const unsigned generation = app::SingboxState::instance().cleanupGeneration;
  app::SingboxState::instance() = app::SingboxState{};
  app::SingboxState::instance().cleanupGeneration = generation;
  installStandinCore();
  for (const char* key : {"selected_node", "clash_mode", "cached_node_tags"}) {
    app::Preferences::instance().remove(key);
  }
  signInDemoAccount();
}

void HomeTabFixture::TearDown() {
  // The core is stopped while the harness is still up.
  testing_support::runToEnd(app::SingboxService::stop());
  app::SingboxService::setTunEnabled(false);
  ScreenHarness::TearDown();
}

HomeScreen& HomeTabFixture::open() {
  showPage(std::make_unique<HomeScreen>());
  return *top<HomeScreen>();
}

bool HomeTabFixture::runUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    testing_support::pumpFor(20ms);
    clock_.advance(50ms);
  }
  return true;
}

void HomeTabFixture::runFor(std::chrono::milliseconds span) {
  // Time moves in whole 50 ms steps, so a span of 120 ms runs three steps and 150 ms of the clock.
  for (auto ran = 0ms; ran < span; ran += 50ms) {
    testing_support::pumpFor(20ms);
    clock_.advance(50ms);
  }
}

}  // namespace home_test
