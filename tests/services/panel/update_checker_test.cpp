#include "app/services/update_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/services/crypto_helper.h"
#include "app/services/request.h"
#include "tests/services/connection/demo_session.h"
#include "tests/services/log/log_capture.h"
#include "tests/services/panel/session_test.h"
#include "tests/services/panel/ring_lines.h"
#include "tests/support/loopback_server.h"
#include "tests/support/run_task.h"
#include "tools/demo_panel/demo_panel.h"
#include "tools/demo_panel/seed_data.h"

namespace app {
namespace {

using nlohmann::json;
using test_services::ringLinesWith;
using testing_support::jsonReply;
using testing_support::LoopbackServer;
using testing_support::runToEnd;
using testing_support::ServedReply;

constexpr char kSecret[] = "update passphrase";
// Served by the custom-document cases and also parsed as the expected result, so both sides of the
// comparison come from one text.
constexpr char kDocument[] = R"({"linux_version":"1.0.0","linux_download_url":""})";

// Counts requests for the version document alone, leaving out the subscription request that
// precedes them on the panel path.
std::size_t versionRequests(const demo_panel::DemoPanel& panel) {
  return static_cast<std::size_t>(std::count_if(
      panel.received().begin(), panel.received().end(),
      [](const demo_panel::ReceivedRequest& r) { return r.path == "client/app/getVersion"; }));
}

// A signed-in session on a demo panel, and a server for custom documents.
class UpdateCheckerTest : public test_services::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    panel_->start();
    session_._setupApiClient(panel_->siteAddress(), PanelSettings{});
    test_services::signInDemoAccount(*panel_, session_);
  }

  // Built with the fixture but not started until SetUp. Tests may still change its faults and
  // canned answers afterwards through options().
  std::unique_ptr<demo_panel::DemoPanel> panel_ = std::make_unique<demo_panel::DemoPanel>();
  LoopbackServer documents_;
};

// The two maps are keyed by panel route: `faults` makes a route fail, while `cannedAnswers`
// replaces its body. `versionRequests` is the number of times the panel's version route must be
// asked, 0 whenever the check stops earlier or uses a custom document.
struct ManualCase {
  std::string name;
  std::map<std::string, demo_panel::Fault> faults;
  std::map<std::string, json> cannedAnswers;
  std::optional<ServedReply> customDocument;  // served as `update_url` when given
  UpdateNotice::Kind kind;
  std::string key;
  std::size_t versionRequests;
};

class ManualCheckTest : public UpdateCheckerTest,
                        public ::testing::WithParamInterface<ManualCase> {};

TEST_P(ManualCheckTest, EndsWithTheRightNotice) {
  const ManualCase& c = GetParam();
  panel_->options().faults = c.faults;
  panel_->options().cannedAnswers = c.cannedAnswers;
  UpdateSource source;
  if (c.customDocument) {
    documents_.route("/update.json", *c.customDocument);
    source.updateUrl = documents_.url("/update.json");
  }
  const UpdateNotice notice = runToEnd(UpdateChecker::manualCheck(session_.client(), source));
  EXPECT_EQ(notice.kind, c.kind);
  EXPECT_EQ(notice.key, c.key);
  EXPECT_EQ(versionRequests(*panel_), c.versionRequests);
  if (c.versionRequests > 0) {
    const auto asked = std::find_if(
        panel_->received().begin(), panel_->received().end(),
        [](const demo_panel::ReceivedRequest& r) { return r.path == "client/app/getVersion"; });
    EXPECT_EQ(asked->query.at("token"), panel_->demoAccount().token);
  }
  if (c.customDocument) EXPECT_EQ(documents_.received().size(), 1u);
}

// The same fault gives different notices depending on the route it is set on: an info notice on
// the version route, an error on the subscription route.
const demo_panel::Fault kServerError{.status = 500, .message = "服务器错误"};

// The notice tells how far the check came. A fetched document with version 1.0.0 ends in success;
// a document that cannot be had is an info notice, from the panel or a custom URL alike.
// Subscription data with no token, or data that is a list, stops with "no_subscribe_info" before
// the version route is asked, and a failing subscription request asks the user to retry.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ManualCheckTest,
    ::testing::Values(ManualCase{"panelDocument",
                                 {},
                                 {},
                                 std::nullopt,
                                 UpdateNotice::Kind::success,
                                 "update.already_latest",
                                 1},
                      ManualCase{"panelHasNoDocument",
                                 {{"client/app/getVersion", kServerError}},
                                 {},
                                 std::nullopt,
                                 UpdateNotice::Kind::info,
                                 "update.check_failed",
                                 1},
                      ManualCase{"customDocumentOnly",
                                 {},
                                 {},
                                 jsonReply(kDocument),
                                 UpdateNotice::Kind::success,
                                 "update.already_latest",
                                 0},
                      ManualCase{"customDocumentMissing",
                                 {},
                                 {},
                                 jsonReply("{}", 404),
                                 UpdateNotice::Kind::info,
                                 "update.check_failed",
                                 0},
                      ManualCase{"subscriptionWithoutToken",
                                 {},
                                 {{"user/getSubscribe", {{"data", {{"plan_id", 1}}}}}},
                                 std::nullopt,
                                 UpdateNotice::Kind::info,
                                 "update.no_subscribe_info",
                                 0},
                      ManualCase{"subscriptionDataNoObject",
                                 {},
                                 {{"user/getSubscribe", {{"data", json::array()}}}},
                                 std::nullopt,
                                 UpdateNotice::Kind::info,
                                 "update.no_subscribe_info",
                                 0},
                      ManualCase{"subscriptionFails",
                                 {{"user/getSubscribe", kServerError}},
                                 {},
                                 std::nullopt,
                                 UpdateNotice::Kind::error,
                                 "update.check_retry",
                                 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(UpdateCheckerTest, FailedManualCheckIsLogged) {
  panel_->options().faults = {{"user/getSubscribe", kServerError}};
  runToEnd(UpdateChecker::manualCheck(session_.client(), UpdateSource{}));
  EXPECT_EQ(ringLinesWith("[UpdateChecker] manual check failed: ").size(), 1u);
}

// `passphrase` is what the checker is given, not how the reply was made; `gives` says whether the
// document must come out.
struct DocumentCase {
  std::string name;
  ServedReply reply;
  std::string passphrase;
  bool gives;
};

// Built on the log capture alone, since fetching from a custom URL needs neither a panel nor a
// session.
class CustomDocumentTest : public test_services::LogCapture,
                           public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(CustomDocumentTest, DecryptsWhenItCanAndWantsAnObject) {
  const DocumentCase& c = GetParam();
  LoopbackServer documents;
  documents.route("/update", c.reply);
  const std::optional<json> document =
      runToEnd(UpdateChecker::_fetchFromCustomUrl(documents.url("/update"), c.passphrase));
  // Compares parsed JSON, so formatting is irrelevant, and a failure must be an empty optional and
  // not an exception.
  EXPECT_EQ(document, c.gives ? std::optional(json::parse(kDocument)) : std::nullopt);
  // The custom download must carry the same user agent as buildUserAgent() yields, although its
  // URL is not on the panel.
  EXPECT_EQ(documents.received().at(0).header("user-agent"), buildUserAgent());
}

// Plain JSON is accepted even when a passphrase is set, so decryption is an attempt and not a
// demand. Encrypted text without a passphrase is not JSON and gives nothing. `["1.0.0"]` parses
// but is no object, and the 404 reply carries a perfectly good document that its status alone
// rules out.
INSTANTIATE_TEST_SUITE_P(
    Documents, CustomDocumentTest,
    ::testing::Values(DocumentCase{"encrypted",
                                   ServedReply{.contentType = "text/plain",
                                               .body = CryptoHelper::encrypt(kDocument, kSecret)},
                                   kSecret, true},
                      DocumentCase{"plainPassesThrough", jsonReply(kDocument), kSecret, true},
                      DocumentCase{"plainWithoutPassphrase", jsonReply(kDocument), "", true},
                      DocumentCase{"encryptedWithoutPassphrase",
                                   ServedReply{.contentType = "text/plain",
                                               .body = CryptoHelper::encrypt(kDocument, kSecret)},
                                   "", false},
                      DocumentCase{"noObject", jsonReply(R"(["1.0.0"])"), kSecret, false},
                      DocumentCase{"notFound", jsonReply(kDocument, 404), kSecret, false}),
    [](const auto& info) { return info.param.name; });


}  // namespace
}  // namespace app
