/*
 * Gives each test its own running panel and HTTP session, and sends requests that return once the
 * answer is there. get() and post() put a path below the panel's current API base and pass it to
 * send(), which adds the credential that signIn() stored. dataOf() and messageOf() record a
 * failure for a wrong status or body without ending the test.
 */
#include "tests/tools/demo_panel_fixture.h"

#include <stdexcept>

#include "tools/demo_panel/seed_data.h"

namespace demo_panel {

using testing_support::HttpReply;
using testing_support::HttpRequest;

DemoPanelTest::DemoPanelTest() : session(soup_session_new()) {
  panel.start();
}

DemoPanelTest::~DemoPanelTest() {
  g_object_unref(session);
}

HttpReply DemoPanelTest::send(HttpRequest request) {
  if (!credential.empty()) request.headers.emplace_back("Authorization", credential);
  auto reply = testing_support::fetchWithin(session, request);
  if (!reply) throw std::runtime_error("no answer from the demo panel for " + request.url);
  return std::move(*reply);
}

HttpReply DemoPanelTest::get(const std::string& path) {
  return send({.method = "GET", .url = panel.apiBase() + path});
}

HttpReply DemoPanelTest::post(const std::string& path, const nlohmann::json& body) {
  return send({.method = "POST", .url = panel.apiBase() + path, .body = body.dump()});
}

void DemoPanelTest::signIn() {
  const nlohmann::json data =
      dataOf(post("passport/auth/login", {{"email", kDemoEmail}, {"password", kDemoPassword}}));
  // Throws, and so ends the test, when `auth_data` is missing or not a string.
  credential = data.at("auth_data").get<std::string>();
}

nlohmann::json DemoPanelTest::dataOf(const HttpReply& reply) {
  EXPECT_EQ(reply.status, 200u) << reply.body;
  // With exceptions off, invalid JSON gives a discarded value, which is_object() rejects below.
  const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
  if (!body.is_object() || !body.contains("data")) {
    ADD_FAILURE() << "no envelope with data: " << reply.body;
    return nullptr;
  }
  return body["data"];
}

std::string DemoPanelTest::messageOf(const HttpReply& reply, unsigned status) {
  EXPECT_EQ(reply.status, status) << reply.body;
  const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
  if (!body.is_object() || !body.contains("message") || !body["message"].is_string()) {
    ADD_FAILURE() << "no message: " << reply.body;
    return {};
  }
  return body["message"].get<std::string>();
}

}  // namespace demo_panel
