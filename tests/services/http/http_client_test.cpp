/*
 * Drives HttpClient against real servers on the loopback interface and checks both what arrives
 * there and what comes back. A request is a Task that runToEnd carries to its result; failureOf
 * does the same for requests that must fail and hands back their HttpError. The tests follow a
 * request's life: composing it, decoding the reply, time-outs, hooks, closing, proxies and
 * certificates. Routes and options are set up before the request that uses them, and servers
 * outlive the requests sent to them.
 */
#include "app/services/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/loopback_server.h"
#include "tests/support/run_task.h"
#include "tests/support/self_signed_certificate.h"
#include "tests/support/silent_tcp_server.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::jsonReply;
using testing_support::LoopbackServer;
using testing_support::runToEnd;
using testing_support::ServedReply;
using testing_support::ServedRequest;

// The error a request ended with; fails the test when it succeeded.
HttpError failureOf(Task<HttpResponse> task) {
  // The Task hands its error over as an exception out of runToEnd. An exception of another type is
  // not caught here and fails the test through GoogleTest.
  try {
    const HttpResponse response = runToEnd(std::move(task));
    ADD_FAILURE() << "the request succeeded with status " << response.status;
  } catch (const HttpError& error) {
    return error;
  }
  // The unusableUrl case expects this same kind, so without the failure recorded above a request
  // that wrongly succeeded would go unnoticed there.
  return HttpError(HttpError::Kind::other, "no failure");
}

TEST(HttpClientRequestTest, SendsBaseQueryHeadersAndJsonBodyAsComposed) {
  LoopbackServer server;
  server.route("/base/echo", jsonReply("{}"));
  HttpClientOptions options;
  // The base ends in a slash and the request's URL is the relative "echo", which together must
  // give the path "/base/echo".
  options.baseUrl = server.url("/base/");
  // X-Default is also set by the request below, whose value must win; User-Agent is not, so the
  // default must come through.
  options.headers = {{"User-Agent", "Probe/1"}, {"X-Default", "default"}};
  const HttpClient client(options);

  HttpRequest request{.method = "POST",
                      .url = "echo",
                      .query = {{"q", "a b&c=d/é"}, {"名", "值"}},
                      .headers = {{"X-Default", "own"}},
                      .body = json{{"email", "a@b.c"}}};
  runToEnd(client.send(std::move(request)));

  // Fatal on purpose, since front() on an empty list is undefined.
  ASSERT_EQ(server.received().size(), 1u);
  const ServedRequest& got = server.received().front();
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, "/base/echo");
  // The values come back decoded. Without escaping, "a b&c=d/é" would be split at the "&" into q =
  // "a b" and c = "d/é".
  EXPECT_EQ(got.query, (std::map<std::string, std::string>{{"q", "a b&c=d/é"}, {"名", "值"}}));
  EXPECT_EQ(got.header("user-agent"), "Probe/1");
  EXPECT_EQ(got.header("x-default"), "own");
  // The request names no content type, so the client has to derive it from the JSON body.
  EXPECT_EQ(got.header("content-type"), "application/json");
  // Parsed before comparing, so that spacing and key order do not matter.
  EXPECT_EQ(json::parse(got.body), (json{{"email", "a@b.c"}}));
}

TEST(HttpClientRequestTest, AbsoluteUrlIgnoresTheBaseAndGetSendsNoBody) {
  LoopbackServer server;
  server.route("/plain", jsonReply("{}"));
  HttpClientOptions options;
  // A base on another port: if the client joined it with the URL, the request would not reach this
  // server.
  options.baseUrl = "http://127.0.0.1:1/elsewhere/";
  // The "x=1" already in the URL must be kept when the query argument adds y. The temporary client
  // lives until the end of this statement, and by then the request has finished.
  runToEnd(HttpClient(options).get(server.url("/plain?x=1"), {{"y", "2"}}));
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received()[0].query,
            (std::map<std::string, std::string>{{"x", "1"}, {"y", "2"}}));
  EXPECT_EQ(server.received()[0].body, "");
  EXPECT_EQ(server.received()[0].header("content-type"), "");
}

// `decoded` tells whether the response should have a JSON value; the raw text is expected in
// either case.
struct DecodingCase {
  std::string name;
  std::string contentType;
  ResponseType responseType;
  std::string body;
  bool decoded;
};

class HttpClientDecodingTest : public ::testing::TestWithParam<DecodingCase> {};

// Decoding needs both a JSON client and a JSON content type. A body that does not parse is no
// error: the request succeeds and leaves json empty.
TEST_P(HttpClientDecodingTest, DecodesOnlyDeclaredJsonForJsonClients) {
  const DecodingCase& c = GetParam();
  LoopbackServer server;
  server.route("/r", ServedReply{.contentType = c.contentType, .body = c.body});
  HttpClientOptions options;
  options.responseType = c.responseType;
  const HttpResponse response = runToEnd(HttpClient(options).get(server.url("/r")));
  EXPECT_EQ(response.text, c.body);
  // The "null" body has to give an optional that holds a JSON null, which is different from an
  // empty optional.
  EXPECT_EQ(response.json.has_value(), c.decoded);
  // Guarded because the optional may be empty and "<html>" would make the parser throw.
  if (c.decoded) EXPECT_EQ(*response.json, json::parse(c.body));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientDecodingTest,
    ::testing::Values(
        DecodingCase{"json", "application/json", ResponseType::json, R"({"a":1})", true},
        DecodingCase{"problemJson", "application/problem+json", ResponseType::json, R"({"a":1})",
                     true},
        DecodingCase{"nullBody", "application/json", ResponseType::json, "null", true},
        DecodingCase{"textType", "text/plain", ResponseType::json, R"({"a":1})", false},
        DecodingCase{"textClient", "application/json", ResponseType::text, R"({"a":1})", false},
        DecodingCase{"brokenJson", "application/json", ResponseType::json, "<html>", false}),
    [](const auto& info) { return info.param.name; });

TEST(HttpClientResponseTest, BadStatusCarriesTheDecodedBody) {
  LoopbackServer server;
  server.route("/denied", jsonReply(R"({"message":"未登录"})", 403));
  const HttpError error = failureOf(HttpClient({}).get(server.url("/denied")));
  EXPECT_EQ(error.kind(), HttpError::Kind::badStatus);
  EXPECT_EQ(error.status(), 403u);
  // Ends the test before the next line would reach through a missing response or call at() on
  // something that is no map.
  ASSERT_TRUE(error.response() && error.response()->isMap());
  EXPECT_EQ(error.response()->json->at("message"), "未登录");
}

// Each scenario leaves a request stuck in, or failing at, one phase.
struct FailureCase {
  std::string name;
  HttpError::Kind kind;
};

class HttpClientFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  // Builds a URL that gets stuck or fails in the wanted phase, sends one request and returns its
  // error. Both time-outs are short, so that the stuck cases end quickly, and the reported kind
  // shows which of the two ran out.
  HttpError run(HttpError::Kind scenario) {
    HttpClientOptions options;
    options.connectTimeout = 300ms;
    options.receiveTimeout = 300ms;
    std::string url;
    switch (scenario) {
      case HttpError::Kind::connectTimeout:
        // The https URL makes the client start a TLS handshake that this server does not answer.
        // That waiting counts against the connect time-out, not the receive time-out.
        url = "https://127.0.0.1:" + std::to_string(silent_.port()) + "/";
        break;
      case HttpError::Kind::receiveTimeout:
        // Here the connection succeeds and the request is delivered, so the receive time-out is
        // what has to end it.
        server_.route("/silent", ServedReply{.neverAnswers = true});
        url = server_.url("/silent");
        break;
      case HttpError::Kind::connectionFailed:
        url = "http://127.0.0.1:" + std::to_string(testing_support::refusingLoopbackPort()) + "/";
        break;
      // Kind::other lands here, with a URL that has no host to connect to.
      default:
        url = "http://";
        break;
    }
    return failureOf(HttpClient(options).get(url));
  }

  // GoogleTest builds a new fixture for each case, so no routes or connections carry over between
  // them.
  LoopbackServer server_;
  testing_support::SilentTcpServer silent_;
};

TEST_P(HttpClientFailureTest, ReportsWhatWentWrong) {
  const HttpError error = run(GetParam().kind);
  EXPECT_EQ(error.kind(), GetParam().kind) << error.what();
  // No reply was received in these scenarios, so there is no HTTP status to report.
  EXPECT_EQ(error.status(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, HttpClientFailureTest,
    ::testing::Values(FailureCase{"tlsHandshakeNeverEnds", HttpError::Kind::connectTimeout},
                      FailureCase{"serverNeverAnswers", HttpError::Kind::receiveTimeout},
                      FailureCase{"connectionRefused", HttpError::Kind::connectionFailed},
                      FailureCase{"unusableUrl", HttpError::Kind::other}),
    [](const auto& info) { return info.param.name; });

// The receive time-out limits each silence, not the whole download.
TEST(HttpClientReceiveTimeoutTest, SlowButSteadyBodyArrivesWhole) {
  LoopbackServer server;
  // Eight pieces 100 ms apart take about 800 ms, longer than the 600 ms time-out below, yet each
  // gap stays well under it. When changing a number, keep both relations, or the test no longer
  // separates the two meanings of the time-out.
  server.route("/trickle", ServedReply{.contentType = "text/plain",
                                       .body = "start;",
                                       .pieces = {"a;", "b;", "c;", "d;", "e;", "f;", "g;", "h"},
                                       .pieceGap = 100ms});
  HttpClientOptions options;
  options.receiveTimeout = 600ms;
  const auto started = std::chrono::steady_clock::now();
  const HttpResponse response = runToEnd(HttpClient(options).get(server.url("/trickle")));
  EXPECT_EQ(response.text, "start;a;b;c;d;e;f;g;h");
  // Only meaningful when the whole body took longer than one time-out.
  EXPECT_GT(std::chrono::steady_clock::now() - started, options.receiveTimeout);
}

// "start;" arrives in time and the 1500 ms gap after it exceeds the 300 ms limit, so the limit
// must still apply once the reply has begun.
TEST(HttpClientReceiveTimeoutTest, LongSilenceInsideTheBodyTimesOut) {
  LoopbackServer server;
  server.route(
      "/stall",
      ServedReply{
          .contentType = "text/plain", .body = "start;", .pieces = {"late"}, .pieceGap = 1500ms});
  HttpClientOptions options;
  options.receiveTimeout = 300ms;
  EXPECT_EQ(failureOf(HttpClient(options).get(server.url("/stall"))).kind(),
            HttpError::Kind::receiveTimeout);
}

TEST(HttpClientHookTest, RequestHooksRunInOrderAndResponseHooksBeforeTheStatusCheck) {
  LoopbackServer server;
  // With text/plain the client does not decode the body itself, so JSON found in the error can
  // only come from the response hook.
  server.route("/hooked",
               ServedReply{.status = 500, .contentType = "text/plain", .body = "secret"});
  HttpClient client({});
  client.addRequestHook([](HttpRequest& request) { request.setHeader("X-Step", "one"); });
  // Reads the value that the first hook set. In the reverse order there would be no header to read
  // here.
  client.addRequestHook([](HttpRequest& request) {
    request.setHeader("X-Step", *request.header("X-Step") + ",two");
  });
  client.addResponseHook([](HttpResponse& response) {
    response.json = json{{"message", "rewritten " + response.text}};
  });
  // Status 500 ends in an error, and that error must carry the hook's rewritten body, which proves
  // that the hook ran before the status was judged.
  const HttpError error = failureOf(client.get(server.url("/hooked")));
  EXPECT_EQ(server.received().at(0).header("x-step"), "one,two");
  ASSERT_TRUE(error.response() && error.response()->isMap());
  EXPECT_EQ(error.response()->json->at("message"), "rewritten secret");
}

TEST(HttpClientLifetimeTest, RequestOutlivesTheClientThatSentIt) {
  LoopbackServer server;
  server.route("/late", ServedReply{.contentType = "text/plain", .body = "done", .delay = 100ms});
  // Held in an optional so that reset() can destroy the client while the reply is still 100 ms
  // away. What the request needs must therefore be kept alive by the request itself.
  std::optional<HttpClient> client(std::in_place, HttpClientOptions{});
  Task<HttpResponse> request = client->get(server.url("/late"));
  client.reset();
  EXPECT_EQ(runToEnd(std::move(request)).text, "done");
}

TEST(HttpClientLifetimeTest, CloseCancelsRunningAndLaterRequests) {
  LoopbackServer server;
  server.route("/silent", ServedReply{.neverAnswers = true});
  HttpClient client({});
  Task<HttpResponse> running = client.get(server.url("/silent"));
  // Waits until the server has the request, so that close() meets one that is truly under way. It
  // arrives although nobody awaits the Task yet, so get() must start sending at once.
  ASSERT_TRUE(testing_support::pumpUntil([&] { return server.received().size() == 1; }));
  client.close();
  EXPECT_EQ(failureOf(std::move(running)).kind(), HttpError::Kind::cancelled);
  // A closed client stays closed: a new request ends as cancelled too and does not wait on the
  // silent route.
  EXPECT_EQ(failureOf(client.get(server.url("/silent"))).kind(), HttpError::Kind::cancelled);
}

TEST(HttpClientProxyTest, RequestsLeaveThroughTheProxyOnlyWhenOneIsSet) {
  LoopbackServer target;
  target.route("/where", jsonReply(R"({"via":"direct"})"));
  LoopbackServer proxy;
  // Answers whatever URL it is asked for, so the "via" field shows which way a request went.
  proxy.fallback([](const ServedRequest&) { return jsonReply(R"({"via":"proxy"})"); });

  HttpClientOptions proxied;
  proxied.proxyUrl = proxy.url();
  EXPECT_EQ(runToEnd(HttpClient(proxied).get(target.url("/where"))).json->at("via"), "proxy");
  ASSERT_EQ(proxy.received().size(), 1u);
  // The proxy was reached, but the address asked for is still the target's.
  EXPECT_EQ(proxy.received()[0].authority, "127.0.0.1:" + std::to_string(target.port()));

  EXPECT_EQ(runToEnd(HttpClient({}).get(target.url("/where"))).json->at("via"), "direct");
  // Still the one request from before, so the client without a proxy did not go through it.
  EXPECT_EQ(proxy.received().size(), 1u);
}

// The desktop's proxy settings may point at the core this program runs; a
// client without a proxy of its own must not follow them. (GIO's resolver
// here reads the environment's "http_proxy" on every lookup.)
TEST(HttpClientProxyTest, DesktopProxySettingIsNotFollowed) {
  LoopbackServer target;
  target.route("/where", jsonReply(R"({"via":"direct"})"));
  LoopbackServer proxy;
  proxy.fallback([](const ServedRequest&) { return jsonReply(R"({"via":"proxy"})"); });
  // Copied into a string because changing the environment can invalidate the pointer from
  // g_getenv.
  const std::string previous = g_getenv("http_proxy") ? g_getenv("http_proxy") : "";
  g_setenv("http_proxy", proxy.url().c_str(), TRUE);
  // Runs to its end before the variable is put back, since the lookup has to happen while it names
  // the proxy.
  const HttpResponse response = runToEnd(HttpClient({}).get(target.url("/where")));
  // An unset variable was saved as an empty string, so empty means removing it again. Restoring
  // comes before the checks and keeps the setting out of later tests.
  if (previous.empty()) {
    g_unsetenv("http_proxy");
  } else {
    g_setenv("http_proxy", previous.c_str(), TRUE);
  }
  EXPECT_EQ(response.json->at("via"), "direct");
  EXPECT_TRUE(proxy.received().empty());
}

struct CertificateCase {
  std::string name;
  TlsPolicy policy;
  std::string host;
  bool accepted;
};

class HttpClientCertificateTest : public ::testing::TestWithParam<CertificateCase> {};

// The server's certificate is self-signed, so it never verifies.
TEST_P(HttpClientCertificateTest, UnverifiedCertificateOnlyForIpLiterals) {
  const CertificateCase& c = GetParam();
  // The custom deleter drops the GObject reference. Declared before the server, the certificate is
  // released after the server is gone.
  std::unique_ptr<GTlsCertificate, void (*)(gpointer)> certificate(
      testing_support::makeSelfSignedCertificate(), g_object_unref);
  LoopbackServer server(certificate.get());
  server.route("/hello", jsonReply("{}"));
  HttpClientOptions options;
  options.tlsPolicy = c.policy;
  const std::string url = "https://" + c.host + ":" + std::to_string(server.port()) + "/hello";
  if (c.accepted) {
    EXPECT_EQ(runToEnd(HttpClient(options).get(url)).status, 200u);
  } else {
    EXPECT_EQ(failureOf(HttpClient(options).get(url)).kind(), HttpError::Kind::badCertificate);
    // The refusal must come during the handshake, before the request with its headers is sent.
    EXPECT_TRUE(server.received().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Policies, HttpClientCertificateTest,
    ::testing::Values(CertificateCase{"verifyRejectsIpLiteral", TlsPolicy::verify, "127.0.0.1",
                                      false},
                      CertificateCase{"ipLiteralAccepted", TlsPolicy::allowUnverifiedIpLiteral,
                                      "127.0.0.1", true},
                      CertificateCase{"hostNameStillVerified", TlsPolicy::allowUnverifiedIpLiteral,
                                      "localhost", false}),
    [](const auto& info) { return info.param.name; });

// The host has to be an address as a whole: "1.1.1.1.nip.io" starts like one but is a name. Under
// TlsPolicy::verify even a literal does not qualify.
TEST(TlsPolicyTest, OnlyLiteralAddressesQualify) {
  EXPECT_TRUE(acceptsUnverifiedCertificate(TlsPolicy::allowUnverifiedIpLiteral, "1.12.12.12"));
  EXPECT_TRUE(acceptsUnverifiedCertificate(TlsPolicy::allowUnverifiedIpLiteral, "::1"));
  EXPECT_FALSE(acceptsUnverifiedCertificate(TlsPolicy::allowUnverifiedIpLiteral, "dns.google"));
  EXPECT_FALSE(acceptsUnverifiedCertificate(TlsPolicy::allowUnverifiedIpLiteral, "1.1.1.1.nip.io"));
  EXPECT_FALSE(acceptsUnverifiedCertificate(TlsPolicy::allowUnverifiedIpLiteral, ""));
  EXPECT_FALSE(acceptsUnverifiedCertificate(TlsPolicy::verify, "1.12.12.12"));
}

}  // namespace
}  // namespace app
