#include "app/services/request.h"

#include <glib/gstdio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

#include "app/config/config.h"
#include "app/platform/localization.h"
#include "app/platform/secret_store.h"
#include "app/services/auth_token_store.h"
#include "app/services/crypto_helper.h"
#include "app/services/http/certificate_pins.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/panel/session_test.h"
#include "tests/support/loopback_server.h"
#include "tests/support/run_task.h"
#include "tests/support/self_signed_certificate.h"
#include "tests/support/silent_tcp_server.h"
#include "tools/demo_panel/demo_panel.h"
#include "tools/demo_panel/seed_data.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::jsonReply;
using testing_support::LoopbackServer;
using testing_support::runToEnd;
using testing_support::ServedReply;
using testing_support::ServedRequest;

// Given both to the demo panel as its passphrase and to the client as its apiSecret; if the two
// differed, neither side could read the other's bodies.
constexpr char kSecret[] = "session passphrase";
constexpr char kFallbackKey[] = "network.operation_failed";

class PanelSessionTest : public test_services::SessionTest {
 protected:
  // The caller owns the panel and must keep it alive while the client points at it, because the
  // client is given nothing but the address.
  std::unique_ptr<demo_panel::DemoPanel> startPanel(demo_panel::DemoPanelOptions options = {}) {
    auto panel = std::make_unique<demo_panel::DemoPanel>(std::move(options));
    panel->start();
    return panel;
  }

  // Signs in to the active panel as the demo account; the session credential.
  std::string signIn() {
    const HttpResponse answer = runToEnd(session_.client().post(
        "passport/auth/login",
        {{"email", demo_panel::kDemoEmail}, {"password", demo_panel::kDemoPassword}}));
    return extractData(answer).value().at("auth_data").get<std::string>();
  }
};

// `configured` is the prefix as an operator might type it, and `requestPath` is the complete path
// the server must see for a request to "user/info".
struct PrefixCase {
  std::string name;
  std::string configured;
  std::string requestPath;
};

class ApiPrefixTest : public PanelSessionTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(ApiPrefixTest, PathsSitUnderTheNormalisedPrefix) {
  LoopbackServer panel;
  panel.fallback([](const ServedRequest&) { return jsonReply(R"({"data":{}})"); });
  session_._setupApiClient(panel.url(), PanelSettings{.apiPrefix = GetParam().configured});
  runToEnd(session_.client().get("user/info"));
  ASSERT_EQ(panel.received().size(), 1u);
  EXPECT_EQ(panel.received()[0].path, GetParam().requestPath);
}

// Slashes around the prefix are dropped and a single one is put back on each side: "/api/v1//"
// becomes "api/v1" and gives "/api/v1/user/info". "///" has nothing left after that, so it behaves
// like the empty prefix and gives "/user/info" without a doubled slash.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, ApiPrefixTest,
    ::testing::Values(PrefixCase{"usual", "api/v1/", "/api/v1/user/info"},
                      PrefixCase{"leadingAndTwoTrailingSlashes", "/api/v1//", "/api/v1/user/info"},
                      PrefixCase{"noTrailingSlash", "/custom", "/custom/user/info"},
                      PrefixCase{"empty", "", "/user/info"},
                      PrefixCase{"onlySlashes", "///", "/user/info"}),
    [](const auto& info) { return info.param.name; });

TEST_F(PanelSessionTest, UserAgentNamesProductVersionAndKernel) {
  LoopbackServer panel;
  panel.fallback([](const ServedRequest&) { return jsonReply("{}"); });
  session_._setupApiClient(panel.url(), PanelSettings{});
  runToEnd(session_.client().get("user/info"));
  const std::string product = config("ua").value_or("OrvaneClient") + "/v" + appVersion();
  EXPECT_TRUE(
      std::regex_match(panel.received().at(0).header("user-agent"),
                       std::regex(std::regex_replace(product, std::regex(R"([.])"), R"(\.)") +
                                  R"( linux \d+\.\d+(\.\d+)?)")))
      << panel.received().at(0).header("user-agent");
}

TEST(OsVersionTest, TakesTheFirstVersionNumber) {
  const std::pair<std::string, std::string> cases[] = {
      {"Linux 6.8.0-45-generic #45-Ubuntu SMP PREEMPT_DYNAMIC", "6.8.0"},
      {"Linux 5.15 #1 SMP", "5.15"},
      {"Linux 6.1.0.7-amd64", "6.1.0"},
      {"Linux 6 #1 SMP 2024", "Linux 6 #1 SMP 2024"},
  };
  for (const auto& [description, version] : cases) {
    EXPECT_EQ(osVersionFrom(description), version) << description;
  }
}

TEST_F(PanelSessionTest, CheckLoginWithoutTokenSendsNothing) {
  auto panel = startPanel();
  session_._setupApiClient(panel->siteAddress(), PanelSettings{});
  EXPECT_FALSE(runToEnd(session_.checkLogin()));
  EXPECT_TRUE(panel->received().empty());
}

TEST_F(PanelSessionTest, AcceptedTokenIsSentVerbatim) {
  auto panel = startPanel();
  session_._setupApiClient(panel->siteAddress(), PanelSettings{});
  const std::string credential = signIn();
  runToEnd(session_.saveAuthToken(credential));
  EXPECT_TRUE(runToEnd(session_.checkLogin()));
  EXPECT_EQ(panel->received().back().path, "user/info");
  EXPECT_EQ(panel->received().back().authorization, credential);
}

TEST_F(PanelSessionTest, RejectedTokenGivesFalseAndStaysStored) {
  auto panel = startPanel();
  session_._setupApiClient(panel->siteAddress(), PanelSettings{});
  runToEnd(session_.saveAuthToken("expired-session"));
  EXPECT_FALSE(runToEnd(session_.checkLogin()));
  ASSERT_EQ(panel->received().size(), 1u);
  EXPECT_EQ(panel->received()[0].authorization, "expired-session");
  EXPECT_EQ(runToEnd(session_.getAuthToken()), "expired-session");
  SecretStore fresh;
  const std::optional<std::string> kept = runToEnd(fresh.lookup(AuthTokenStore::kKey));
  if (!fresh.memoryOnly()) EXPECT_EQ(kept, "expired-session");
}

TEST_F(PanelSessionTest, LogoutForgetsTheTokenWithoutTellingThePanel) {
  auto panel = startPanel();
  session_._setupApiClient(panel->siteAddress(), PanelSettings{});
  runToEnd(session_.saveAuthToken(signIn()));
  const std::size_t before = panel->received().size();
  runToEnd(session_.logout());
  EXPECT_EQ(runToEnd(session_.getAuthToken()), std::nullopt);
  EXPECT_FALSE(runToEnd(session_.checkLogin()));
  EXPECT_EQ(panel->received().size(), before);
}

class EncryptedSessionTest : public PanelSessionTest {
 protected:
  void SetUp() override {
    PanelSessionTest::SetUp();
    panel_ = startPanel({.passphrase = kSecret});
    session_._setupApiClient(panel_->siteAddress(), PanelSettings{.apiSecret = kSecret, .apiEncrypt = true});
  }
  std::unique_ptr<demo_panel::DemoPanel> panel_;
};

TEST_F(EncryptedSessionTest, PostBodyTravelsAsEncryptedTextAndTheAnswerIsDecrypted) {
  const std::string credential = signIn();
  EXPECT_FALSE(credential.empty());
  const demo_panel::ReceivedRequest& sent = panel_->received().back();
  EXPECT_EQ(sent.contentType, "text/plain");
  // The absence of the address shows that the body is not readable as sent; decrypting it with the
  // shared secret then shows that nothing was lost or added.
  EXPECT_EQ(sent.body.find(demo_panel::kDemoEmail), std::string::npos);
  EXPECT_EQ(json::parse(CryptoHelper::decrypt(sent.body, kSecret)),
            (json{{"email", demo_panel::kDemoEmail}, {"password", demo_panel::kDemoPassword}}));
}

TEST_F(EncryptedSessionTest, GetSendsNoBodyAndAPlainQuery) {
  runToEnd(session_.saveAuthToken(signIn()));
  const HttpResponse answer = runToEnd(session_.client().get("user/info", {{"note", "plain 文字"}}));
  const demo_panel::ReceivedRequest& sent = panel_->received().back();
  EXPECT_EQ(sent.body, "");
  EXPECT_EQ(sent.query.at("note"), "plain 文字");
  EXPECT_EQ(extractData(answer).value().at("email"), demo_panel::kDemoEmail);
}

TEST_F(EncryptedSessionTest, UnencryptedErrorPagePassesThrough) {
  panel_->options().faults["guest/comm/config"] = {.malformed = true};
  const HttpResponse answer = runToEnd(session_.client().get("guest/comm/config"));
  EXPECT_NE(answer.text.find("502 Bad Gateway"), std::string::npos);
  EXPECT_FALSE(answer.json.has_value());
  EXPECT_EQ(extractData(answer), std::nullopt);
}

TEST_F(EncryptedSessionTest, EncryptedFailureMessageIsShown) {
  panel_->options().faults["user/plan/fetch"] = {.status = 400, .message = "套餐不存在"};
  try {
    runToEnd(session_.client().get("user/plan/fetch"));
    FAIL() << "the request succeeded";
  } catch (const HttpError& error) {
    EXPECT_EQ(extractErrorMessage(error, kFallbackKey), "套餐不存在");
  }
}

// The message for a request that failed in each way.
struct MessageCase {
  std::string name;
  std::string path;         // on the loopback panel; "refused" for a port nobody listens on
  std::string expectedKey;  // translated; "" when the expected text is `panelText`
  std::string panelText;
};

class ExtractErrorMessageTest : public ::testing::TestWithParam<MessageCase> {};

// Uses a bare HttpClient, not apiClient(), so prefix, token and encryption play no part and the
// full URL decides which failure occurs.
TEST_P(ExtractErrorMessageTest, PanelMessageWinsThenTheKindOfFailure) {
  const MessageCase& c = GetParam();
  LoopbackServer panel;
  panel.route("/message400", jsonReply(R"({"message":"邮箱或密码错误"})", 400));
  panel.route("/message500", jsonReply(R"({"message":"服务器维护中"})", 500));
  panel.route("/messageNotText", jsonReply(R"({"message":5})", 422));
  panel.route("/html",
              ServedReply{.status = 502, .contentType = "text/html", .body = "<h1>502</h1>"});
  panel.route("/silent", ServedReply{.neverAnswers = true});
  HttpClientOptions options;
  // Bounds the wait for "/silent", the route that never answers; the other cases reply or are
  // refused without needing this limit.
  options.receiveTimeout = 300ms;
  const std::string url =
      c.path == "refused"
          ? "http://127.0.0.1:" + std::to_string(testing_support::refusingLoopbackPort()) + "/"
          : panel.url(c.path);
  std::string message;
  try {
    runToEnd(HttpClient(options).get(url));
    FAIL() << "the request succeeded";
  } catch (const HttpError& error) {
    message = extractErrorMessage(error, kFallbackKey);
  }
  // An empty expectedKey selects the panel's literal text, and any other key is compared in its
  // translated form, so the test does not depend on the language in use.
  EXPECT_EQ(message, c.expectedKey.empty() ? c.panelText : tr(c.expectedKey));
}

// A textual message wins at 400 and at 500 alike. A numeric message (5) and an HTML page count as
// no message, and since the server did answer, they get the fallback and not a network text.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExtractErrorMessageTest,
    ::testing::Values(MessageCase{"panelMessage", "/message400", "", "邮箱或密码错误"},
                      MessageCase{"panelMessageWhateverTheStatus", "/message500", "",
                                  "服务器维护中"},
                      MessageCase{"timeout", "/silent", "network.timeout", ""},
                      MessageCase{"refused", "refused", "network.unreachable", ""},
                      MessageCase{"messageThatIsNoText", "/messageNotText", kFallbackKey, ""},
                      MessageCase{"errorPage", "/html", kFallbackKey, ""}),
    [](const auto& info) { return info.param.name; });

TEST(ExtractErrorMessageOtherErrorsTest, ErrorsOutsideTheHttpClientGiveTheFallback) {
  EXPECT_EQ(extractErrorMessage(std::runtime_error("parse error"), kFallbackKey), tr(kFallbackKey));
  // Distinct texts, so the cases above tell the three apart.
  EXPECT_NE(tr(kFallbackKey), tr("network.timeout"));
  EXPECT_NE(tr(kFallbackKey), tr("network.unreachable"));
}

// An object or a list under "data" is returned as it is. A null "data" counts the same as a
// missing one, and a list body gives nothing even when an element of it has "data".
TEST(ExtractDataTest, DataOfAnObjectBodyOnly) {
  const auto responseWith = [](std::optional<json> body) {
    HttpResponse response;
    response.json = std::move(body);
    return response;
  };
  EXPECT_EQ(extractData(responseWith(json{{"data", {{"a", 1}}}})), (json{{"a", 1}}));
  EXPECT_EQ(extractData(responseWith(json{{"data", {1, 2}}})), (json{1, 2}));
  EXPECT_EQ(extractData(responseWith(json{{"data", nullptr}})), std::nullopt);
  EXPECT_EQ(extractData(responseWith(json{{"message", "x"}})), std::nullopt);
  EXPECT_EQ(extractData(responseWith(json::array({json{{"data", 1}}}))), std::nullopt);
  EXPECT_EQ(extractData(responseWith(std::nullopt)), std::nullopt);
}

struct CertificateCase {
  std::string name;
  std::string host;
  bool reachesPanel;
};

// Every server of a test has a fresh certificate, and ports come back.
void forgetPins() {
  g_unlink(CertificatePins::inSupportDirectory().path().c_str());
}

class PanelCertificateTest : public PanelSessionTest,
                             public ::testing::WithParamInterface<CertificateCase> {};

// The token rides in a header that payload encryption does not cover, so a
// host name must present a certificate that verifies, encryption or not.
TEST_P(PanelCertificateTest, TokenGoesToUnverifiedCertificatesOnlyAtIpLiterals) {
  forgetPins();
  std::unique_ptr<GTlsCertificate, void (*)(gpointer)> certificate(
      testing_support::makeSelfSignedCertificate(), g_object_unref);
  LoopbackServer panel(certificate.get());
  panel.fallback([](const ServedRequest&) { return jsonReply(R"({"data":{}})"); });
  runToEnd(session_.saveAuthToken("session-token"));
  session_._setupApiClient("https://" + GetParam().host + ":" + std::to_string(panel.port()),
                  PanelSettings{.apiSecret = kSecret, .apiEncrypt = true});
  EXPECT_EQ(runToEnd(session_.checkLogin()), GetParam().reachesPanel);
  EXPECT_EQ(panel.received().size(), GetParam().reachesPanel ? 1u : 0u);
}

// Both cases use the same kind of server and certificate and differ in the host's spelling alone,
// so the outcome depends on whether it is an IP literal.
INSTANTIATE_TEST_SUITE_P(Hosts, PanelCertificateTest,
                         ::testing::Values(CertificateCase{"ipLiteral", "127.0.0.1", true},
                                           CertificateCase{"hostName", "localhost", false}),
                         [](const auto& info) { return info.param.name; });

// An address panel trusted on first use stays bound to that certificate: a
// server answering there later with another one gets neither the token nor
// any request.
TEST_F(PanelSessionTest, PinnedIpLiteralPanelWithAnotherCertificateIsRefused) {
  forgetPins();
  std::unique_ptr<GTlsCertificate, void (*)(gpointer)> first(
      testing_support::makeSelfSignedCertificate(), g_object_unref);
  std::unique_ptr<GTlsCertificate, void (*)(gpointer)> second(
      testing_support::makeSelfSignedCertificate(), g_object_unref);
  LoopbackServer panel(second.get());
  panel.fallback([](const ServedRequest&) { return jsonReply(R"({"data":{}})"); });
  const std::string endpoint = "127.0.0.1:" + std::to_string(panel.port());
  const std::string pins = json{{endpoint, CertificatePins::fingerprintOf(first.get())}}.dump();
  ASSERT_TRUE(g_file_set_contents(CertificatePins::inSupportDirectory().path().c_str(),
                                  pins.c_str(), -1, nullptr));
  runToEnd(session_.saveAuthToken("session-token"));
  session_._setupApiClient("https://" + endpoint, PanelSettings{});

  try {
    runToEnd(session_.client().get("user/info"));
    ADD_FAILURE() << "the request reached a panel with another certificate";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::badCertificate);
    EXPECT_THAT(error.what(), testing::HasSubstr("not the one trusted there before"));
  }
  EXPECT_TRUE(panel.received().empty());
  forgetPins();
}

TEST_F(PanelSessionTest, RedirectToAnotherHostIsRefusedWithTheToken) {
  LoopbackServer panel;
  LoopbackServer elsewhere;
  elsewhere.fallback([](const ServedRequest&) { return jsonReply(R"({"data":{}})"); });
  panel.fallback([&](const ServedRequest&) {
    return ServedReply{.status = 307, .headers = {{"Location", elsewhere.url("/api/v1/user/info")}}};
  });
  runToEnd(session_.saveAuthToken("session-token"));
  session_._setupApiClient(panel.url(), PanelSettings{});
  EXPECT_FALSE(runToEnd(session_.checkLogin()));
  EXPECT_EQ(panel.received().size(), 1u);
  EXPECT_TRUE(elsewhere.received().empty());
}

struct TransportCase {
  std::string name;
  std::string address;
  bool carriesCredentials;
};

class PanelTransportTest : public PanelSessionTest,
                           public ::testing::WithParamInterface<TransportCase> {};

// Seen from a hook after the session's own: what would leave for the panel.
TEST_P(PanelTransportTest, CredentialsOnlyOverTlsOrToLoopback) {
  const TransportCase& c = GetParam();
  runToEnd(session_.saveAuthToken("session-token"));
  session_._setupApiClient(c.address, PanelSettings{});
  std::vector<HttpRequest> leaving;
  HttpClient client = session_.client();
  client.addRequestHook([&leaving](HttpRequest& request) {
    leaving.push_back(request);
    throw std::runtime_error("stopped before sending");
  });

  EXPECT_THROW(runToEnd(client.get("user/info")), std::runtime_error);
  ASSERT_EQ(leaving.size(), 1u);
  EXPECT_EQ(leaving[0].header("Authorization").has_value(), c.carriesCredentials);

  try {
    runToEnd(client.post("passport/auth/login", {{"email", "a@b.c"}, {"password", "pw"}}));
    ADD_FAILURE() << "the sign-in was sent";
  } catch (const HttpError& error) {
    EXPECT_FALSE(c.carriesCredentials);
    EXPECT_EQ(error.kind(), HttpError::Kind::insecureTransport);
  } catch (const std::runtime_error&) {
    EXPECT_TRUE(c.carriesCredentials);  // reached the recording hook
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PanelTransportTest,
    ::testing::Values(TransportCase{"httpsByName", "https://panel.example.com", true},
                      TransportCase{"httpsByAddress", "https://203.0.113.7:8443", true},
                      TransportCase{"plainHttpLoopback", "http://127.0.0.1:18080", true},
                      TransportCase{"plainHttpLocalhost", "http://localhost:8080", true},
                      TransportCase{"plainHttpV6Loopback", "http://[::1]:8080", true},
                      TransportCase{"plainHttpByName", "http://panel.example.com", false},
                      TransportCase{"plainHttpByAddress", "http://203.0.113.7", false},
                      TransportCase{"plainHttpLookalike", "http://127.0.0.1.example.com", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
