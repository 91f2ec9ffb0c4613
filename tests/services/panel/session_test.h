#pragma once
// A test with a panel session of its own (over the process's secret store
// and preferences), starting and ending without a sign-in token.
#include "app/platform/preferences.h"
#include "app/platform/secret_store.h"
#include "app/services/auth_token_store.h"
#include "app/services/request.h"
#include "tests/services/log/log_capture.h"
#include "tests/support/run_task.h"

namespace test_services {

class SessionTest : public LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    testing_support::runToEnd(session_.clearAuthToken());
  }
  void TearDown() override {
    testing_support::runToEnd(session_.clearAuthToken());
    LogCapture::TearDown();
  }

  app::AuthTokenStore tokens_{app::SecretStore::instance(), app::Preferences::instance()};
  app::PanelSession session_{tokens_};
};

}  // namespace test_services
