// The live chat against the demo panel's loopback chat page: WebKit is
// mapped only once the chat opens, the page is asked for with the website
// id, failures show the way out, and a reset forgets the chat's cookie.
#include "app/screens/dash/settings/chat/crisp_chat_page.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/platform/localization.h"
#include "app/screens/dash/settings/chat/crisp_helper.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/run_task.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::CrispChatPage;
using app::tr;
using testing_support::pumpUntil;

bool webKitMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libwebkit2gtk-4.1") != std::string::npos;
}

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A loopback port nobody listens on: taken from the system, then let go.
int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

class CrispChatPageTest : public ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    char pattern[] = "/tmp/chat-test-XXXXXX";
    ASSERT_NE(g_mkdtemp(pattern), nullptr);
    settings = {.modulePath = CHAT_MODULE_PATH, .dataDir = pattern};
  }
  void TearDown() override {
    ScreenHarness::TearDown();
    std::filesystem::remove_all(settings.dataDir);
  }

  std::string chatUrl(const std::string& website) {
    return panel.siteAddress() + "/chat/embed/?website_id=" + website;
  }
  CrispChatPage* open(const std::string& url) {
    showPage(std::make_unique<CrispChatPage>(url, settings));
    return top<CrispChatPage>();
  }
  std::vector<demo_panel::ReceivedRequest> chatRequests() {
    std::vector<demo_panel::ReceivedRequest> found;
    for (const auto& r : panel.received()) {
      if (r.path == "chat") found.push_back(r);
    }
    return found;
  }
  bool waitFor(CrispChatPage* page, CrispChatPage::State state) {
    return pumpUntil([&] { return page->state() == state; }, 20s);
  }

  app::LiveChatSettings settings;
};

TEST_F(CrispChatPageTest, WebKitIsMappedOnlyOnceTheChatOpensAndTheDemoPageLoads) {
  EXPECT_FALSE(webKitMapped()) << "nothing before the chat opens";
  const long before = residentKiB();
  CrispChatPage* page = open(chatUrl("demo-site") + "&user_email=demo%40example.com");
  ASSERT_TRUE(waitFor(page, CrispChatPage::State::Shown)) << "the chat never loaded";
  EXPECT_TRUE(webKitMapped());
  ASSERT_EQ(chatRequests().size(), 1u);
  EXPECT_EQ(chatRequests()[0].query.at("website_id"), "demo-site");
  EXPECT_EQ(chatRequests()[0].query.at("user_email"), "demo@example.com");
  ASSERT_NE(page->webView(), nullptr);
  EXPECT_TRUE(page->webView()->get_mapped());
  EXPECT_FALSE(showsNamed(tr("common.retry")));
  std::cout << "resident memory before the chat " << before << " KiB, after " << residentKiB()
            << " KiB\n";
}

struct FailureCase {
  const char* name;
  bool moduleThere;
  bool blockedPort;  // the discard port, which browsers never connect to
};

class ChatFailureTest : public CrispChatPageTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ChatFailureTest, ShowsTheMessageWithRetryAndTheBrowser) {
  if (!GetParam().moduleThere) settings.modulePath = settings.dataDir + "/libchat_view.so";
  const int port = GetParam().blockedPort ? 9 : closedPort();
  CrispChatPage* page = open("http://127.0.0.1:" + std::to_string(port) + "/chat/embed/?website_id=x");
  ASSERT_TRUE(waitFor(page, CrispChatPage::State::Failed));
  settle();
  EXPECT_TRUE(showsNamed(tr("common.retry")));
  EXPECT_TRUE(showsNamed(tr("chat.open_in_browser")));
  const auto texts = shownTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), tr("chat.load_failed")), texts.end());
  clickNamed(tr("common.retry"));
  EXPECT_TRUE(waitFor(page, CrispChatPage::State::Failed)) << "tried again, failed again";
  EXPECT_EQ(webKitMapped(), GetParam().moduleThere);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChatFailureTest,
                         ::testing::Values(FailureCase{"unreachable", true, false},
                                           // WebKit refuses it without a load failure.
                                           FailureCase{"blockedPort", true, true},
                                           FailureCase{"moduleMissing", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrispChatPageTest, AResetForgetsTheChatsCookie) {
  CrispChatPage* page = open(chatUrl("demo-site"));
  ASSERT_TRUE(waitFor(page, CrispChatPage::State::Shown));
  EXPECT_EQ(chatRequests().back().cookie, "");
  page = open(chatUrl("demo-site"));
  ASSERT_TRUE(waitFor(page, CrispChatPage::State::Shown));
  ASSERT_EQ(chatRequests().size(), 2u);
  EXPECT_NE(chatRequests().back().cookie.find("demo_chat_session="), std::string::npos)
      << "the chat keeps its session between openings";

  showPage(std::make_unique<app::Screen>());
  testing_support::runToEnd(app::CrispHelper::reset(settings));
  page = open(chatUrl("demo-site"));
  ASSERT_TRUE(waitFor(page, CrispChatPage::State::Shown));
  ASSERT_EQ(chatRequests().size(), 3u);
  EXPECT_EQ(chatRequests().back().cookie, "") << "the next account starts afresh";
}

TEST_F(CrispChatPageTest, AResetBeforeAnyChatLoadsNoWebKit) {
  std::filesystem::create_directories(settings.dataDir + "/cache");
  std::ofstream(settings.dataDir + "/cookies.sqlite") << "stale";
  testing_support::runToEnd(app::CrispHelper::reset(settings));
  EXPECT_FALSE(std::filesystem::exists(settings.dataDir));
  EXPECT_FALSE(webKitMapped());
}

}  // namespace
}  // namespace screen_test
