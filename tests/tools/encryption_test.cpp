// With a passphrase the panel takes POST bodies only as encrypted text and
// answers every JSON body encrypted, as the client's encryption layer expects.
#include "app/services/crypto_helper.h"
#include "tests/tools/demo_panel_fixture.h"
#include "tools/demo_panel/seed_data.h"

namespace demo_panel {
namespace {

using demo_panel::PrintTo;

using app::CryptoHelper;
using nlohmann::json;

// Holds multi-byte UTF-8 characters, so encryption and decryption run here on a passphrase whose
// byte length differs from its character count.
constexpr char kPassphrase[] = "演示 passphrase for tests";

class EncryptedPanelTest : public DemoPanelTest {
 protected:
  // Set while the fixture is constructed, before gtest calls SetUp or a test body, so the tests'
  // requests meet a panel that already has its passphrase.
  EncryptedPanelTest() { panel.options().passphrase = kPassphrase; }

  testing_support::HttpReply postEncrypted(const std::string& path, const json& body) {
    return send({.method = "POST",
                 .url = panel.apiBase() + path,
                 .body = CryptoHelper::encrypt(body.dump(), kPassphrase),
                 .contentType = "text/plain"});
  }

  json decrypted(const testing_support::HttpReply& reply) {
    EXPECT_EQ(reply.contentType, "text/plain");
    // parse throws on text that is not JSON, so an answer that decrypts to something else ends the
    // test here, while a wrong content type above is recorded and the test goes on.
    return json::parse(CryptoHelper::decrypt(reply.body, kPassphrase));
  }
};

TEST_F(EncryptedPanelTest, SignInRoundTripsThroughEncryption) {
  const auto reply =
      postEncrypted("passport/auth/login", {{"email", kDemoEmail}, {"password", kDemoPassword}});
  ASSERT_EQ(reply.status, 200u);
  const json body = decrypted(reply);
  ASSERT_TRUE(body["data"]["auth_data"].is_string()) << body.dump(2);

  // Checked before the next request, because back() then moves on to the GET.
  const ReceivedRequest& login = panel.received().back();
  EXPECT_EQ(login.contentType, "text/plain");
  EXPECT_EQ(json::parse(CryptoHelper::decrypt(login.body, kPassphrase))["email"], kDemoEmail);

  // GET carries no body; its answer is encrypted too.
  credential = body["data"]["auth_data"];
  const auto info = get("user/info");
  ASSERT_EQ(info.status, 200u);
  EXPECT_EQ(decrypted(info)["data"]["email"], kDemoEmail);
  EXPECT_EQ(panel.received().back().authorization, credential);
  EXPECT_TRUE(panel.received().back().body.empty());
}

TEST_F(EncryptedPanelTest, FailuresAreEncryptedToo) {
  const auto reply =
      postEncrypted("passport/auth/login", {{"email", kDemoEmail}, {"password", "wrong-one"}});
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(decrypted(reply)["message"], "邮箱或密码错误");
}

struct RefusedBody {
  std::string name;
  std::string body;
  std::string contentType;
};

class RefusedBodyTest : public EncryptedPanelTest,
                        public ::testing::WithParamInterface<RefusedBody> {};

// The answer is decrypted with the panel's own passphrase in all four cases, even where the
// request was plain or encrypted with another one: the panel's options decide the form of the
// answer, not the request.
TEST_P(RefusedBodyTest, IsABadRequest) {
  const auto reply = send({.method = "POST",
                           .url = panel.apiBase() + "passport/auth/login",
                           .body = GetParam().body,
                           .contentType = GetParam().contentType});
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(decrypted(reply)["message"], "请求体解密失败");
}

// These are the credentials that sign in above, so a refusal comes from the form of the body and
// not from the password check.
const json kLogin = {{"email", kDemoEmail}, {"password", kDemoPassword}};

// Ciphertext and content type must both fit: the last row sends a body that would decrypt, but
// labelled as JSON, and gets the same refusal as the plain ones.
INSTANTIATE_TEST_SUITE_P(
    Bodies, RefusedBodyTest,
    ::testing::Values(
        RefusedBody{"PlainJson", kLogin.dump(), "application/json"},
        RefusedBody{"PlainJsonAsText", kLogin.dump(), "text/plain"},
        RefusedBody{"OtherPassphrase", CryptoHelper::encrypt(kLogin.dump(), "other"), "text/plain"},
        RefusedBody{"EncryptedAsJson", CryptoHelper::encrypt(kLogin.dump(), kPassphrase),
                    "application/json"}),
    [](const auto& info) { return info.param.name; });

// Runs on DemoPanelTest directly, so the passphrase set by EncryptedPanelTest is not in force.
TEST_F(DemoPanelTest, PlainPanelAnswersJsonInTheClear) {
  const auto reply = get("guest/comm/config");
  EXPECT_EQ(reply.contentType, "application/json");
  EXPECT_TRUE(dataOf(reply).contains("is_email_verify"));
}

}  // namespace
}  // namespace demo_panel
