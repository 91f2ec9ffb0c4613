#include "tests/services/connection/connection_fixture.h"

#include <glib/gstdio.h>

#include <fstream>

#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/request.h"
#include "tests/services/connection/demo_session.h"
#include "tests/support/run_task.h"
#include "tests/support/task_result.h"

namespace test_services {

void ConnectionFixture::SetUp() {
  REQUIRE_DEMO_PANEL_PORT();
  LogCapture::SetUp();
  panel.options().port = kDemoPanelPort;
  panel.start();
  services_ = std::make_unique<app::AppServices>(app::Preferences::instance(), app::SecretStore::instance());
  services_->panel()._setupApiClient(panel.siteAddress(), app::PanelSettings{});
  testing_support::runToEnd(core().stop());
  installStandinCore();
  for (const char* key : {"selected_node", "clash_mode", "cached_node_tags"}) {
    app::Preferences::instance().remove(key);
  }
  signInDemoAccount(panel, services_->panel());
}

void ConnectionFixture::TearDown() {
  if (!savedPath_.empty()) g_setenv("PATH", savedPath_.c_str(), TRUE);
  g_unsetenv("STANDIN_CORE_FAIL");
  if (services_) {
    finish(core().stop());
    testing_support::runToEnd(services_->panel().clearAuthToken());
  }
  services_.reset();
  LogCapture::TearDown();
}

bool ConnectionFixture::runUntil(const std::function<bool()>& done) {
  return test_services::runUntil(clock_, done);
}

void ConnectionFixture::runFor(std::chrono::milliseconds span) {
  test_services::runFor(clock_, span);
}

bool ConnectionFixture::startUntilSelectorReady() {
  engine().start();
  return runUntil([&] {
    return engine().coreRunning() && !engine().groupMembers().empty() && !engine().latencyLoading();
  });
}

void ConnectionFixture::finish(app::Task<void> task) {
  ASSERT_TRUE(runUntil([&] { return task.done(); }));
  testing_support::resultOf(task);
}

void ConnectionFixture::fakePkexec(const std::string& script) {
  const std::string bin = std::string(g_get_tmp_dir()) + "/connection-bin-" + std::to_string(getpid());
  g_mkdir_with_parents(bin.c_str(), 0700);
  std::ofstream(bin + "/pkexec") << "#!/bin/sh\n" << script << "\n";
  g_chmod((bin + "/pkexec").c_str(), 0755);
  if (savedPath_.empty()) savedPath_ = g_getenv("PATH");
  g_setenv("PATH", (bin + ":" + savedPath_).c_str(), TRUE);
}

std::size_t ConnectionFixture::logLinesWith(const std::string& text) const {
  std::size_t count = 0;
  for (const auto& entry : app::LogBuffer::instance().entries()) {
    if (entry.message.find(text) != std::string::npos) ++count;
  }
  return count;
}

}  // namespace test_services
