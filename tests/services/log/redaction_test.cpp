// Credentials never reach the log: addresses lose their query, user info and
// fragment; Authorization, Bearer and token= values are masked; the rest of
// a line stays as it was.
#include "app/services/log/redaction.h"

#include <gtest/gtest.h>

#include "app/services/log/app_logger.h"
#include "app/services/log/log_buffer.h"
#include "tests/services/log/log_capture.h"

namespace test_services {
namespace {

using app::redactSecrets;

struct RedactionCase {
  const char* name;
  std::string text;
  std::string expected;
};

void PrintTo(const RedactionCase& row, std::ostream* out) {
  *out << row.name;
}

class RedactionTest : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactionTest, MasksOnlyTheSecrets) {
  EXPECT_EQ(redactSecrets(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RedactionTest,
    ::testing::Values(
        RedactionCase{"subscription_query", "not a URL that can be requested: https://sub.example/api?token=abc123&flag=1",
                      "not a URL that can be requested: https://sub.example/api?***"},
        RedactionCase{"user_info_and_fragment", "GET http://user:pw@panel.example:8443/p#key (timeout)",
                      "GET http://***@panel.example:8443/p#*** (timeout)"},
        RedactionCase{"authorization_header", "sent Authorization: 9f8e7d6c5b", "sent Authorization: ***"},
        RedactionCase{"bearer", "header Bearer a1b2c3 refused", "header Bearer *** refused"},
        RedactionCase{"bare_token_parameter", "body token=xyz&plan=2", "body token=***&plan=2"},
        RedactionCase{"unicode_path_kept", "[订阅解析] https://例子.test/订阅 下载失败", "[订阅解析] https://例子.test/订阅 下载失败"},
        RedactionCase{"plain_lines_untouched", "[SelectorInfo] start polling epoch=3, mobile=false",
                      "[SelectorInfo] start polling epoch=3, mobile=false"},
        RedactionCase{"address_without_secrets", "[API] activated: https://panel.test/api/v1/",
                      "[API] activated: https://panel.test/api/v1/"}),
    [](const auto& info) { return std::string(info.param.name); });

class LoggedSecretTest : public LogCapture {};

TEST_F(LoggedSecretTest, ASubscriptionTokenReachesNeitherRingNorConsoleNorExport) {
  app::appLogger.error("[订阅解析] download failed: https://sub.example/s?token=TOPSECRET42 (HTTP status 500)");
  const std::string exported = app::LogBuffer::instance().exportText();
  EXPECT_EQ(exported.find("TOPSECRET42"), std::string::npos) << exported;
  EXPECT_NE(exported.find("https://sub.example/s?***"), std::string::npos) << exported;
  for (const std::string& line : consoleLines()) EXPECT_EQ(line.find("TOPSECRET42"), std::string::npos) << line;
}

}  // namespace
}  // namespace test_services
