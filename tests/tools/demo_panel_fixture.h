#pragma once
// A demo panel started in-process on a free port, and a client session that
// talks to it the way the app does (JSON bodies, "Authorization" = the
// sign-in credential verbatim).
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <map>
#include <ostream>
#include <string>

#include "tests/support/http_fetch.h"
#include "tools/demo_panel/demo_panel.h"

namespace demo_panel {

// Table rows print as their case name (bring it into the table's namespace
// with `using demo_panel::PrintTo;`).
template <class Case>
requires requires(const Case& c) {
  std::string(c.name);
}
void PrintTo(const Case& row, std::ostream* out) {
  *out << row.name;
}

class DemoPanelTest : public ::testing::Test {
 protected:
  DemoPanelTest();
  ~DemoPanelTest() override;

  // `path` is below the API prefix and may carry a query.
  testing_support::HttpReply get(const std::string& path);
  testing_support::HttpReply post(const std::string& path, const nlohmann::json& body);
  // Signs in as the demo account and keeps the credential for later requests.
  void signIn();
  // The answer's `data`, after checking the status is 200 and the body a
  // JSON object that has it.
  nlohmann::json dataOf(const testing_support::HttpReply& reply);
  // The answer's `message` after checking the status.
  std::string messageOf(const testing_support::HttpReply& reply, unsigned status);

  testing_support::HttpReply send(testing_support::HttpRequest request);

  DemoPanel panel;
  SoupSession* session = nullptr;
  std::string credential;
};

}  // namespace demo_panel
