// The debug log and traffic log pages: the ring's last 500 events with the
// newest in view, copy, clear and save; the traffic records as the panel
// sends them, in the local time zone.
#include "app/screens/dash/settings/logs/log_page.h"

#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/platform/localization.h"
#include "app/screens/dash/settings/logs/traffic_log_page.h"
#include "app/services/log/log_buffer.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"

namespace screen_test {
namespace {

using namespace std::chrono_literals;
using app::LogBuffer;
using app::LogLevel;
using app::tr;
using nlohmann::json;
using testing_support::pumpFor;
using testing_support::pumpUntil;

class LogPageTest : public ScreenHarness {
 protected:
  app::LogPage& open() {
    showPage(std::make_unique<app::LogPage>());
    return *top<app::LogPage>();
  }
  std::string line(app::LogPage& page, int index) {
    auto buffer = page.text().get_buffer();
    auto start = buffer->get_iter_at_line(index);
    auto end = start;
    end.forward_to_line_end();
    return buffer->get_text(start, end);
  }
};

TEST_F(LogPageTest, After600EventsShowsTheLast500WithTheNewestInView) {
  for (int i = 0; i < 600; ++i) LogBuffer::instance().add(LogLevel::info, "[Test] event " + std::to_string(i));
  app::LogPage& page = open();
  ASSERT_EQ(page.text().get_buffer()->get_line_count(), 500);
  EXPECT_NE(line(page, 0).find("I [Test] event 100"), std::string::npos) << line(page, 0);
  EXPECT_NE(line(page, 499).find("I [Test] event 599"), std::string::npos) << line(page, 499);
  const auto scroll = page.scroller().get_vadjustment();
  ASSERT_TRUE(pumpUntil([&] {
    return scroll->get_upper() > scroll->get_page_size() &&
           scroll->get_value() + scroll->get_page_size() >= scroll->get_upper() - 1;
  })) << "the newest line is not in view";
  // Selectable, not editable.
  EXPECT_FALSE(page.text().get_editable());
}

TEST_F(LogPageTest, CopyAfterClearFindsNothingEitherTime) {
  LogBuffer::instance().add(LogLevel::warning, "[Test] something");
  app::LogPage& page = open();
  clickNamed(tr("settings.copy_all"));
  ASSERT_TRUE(pumpUntil([&] { return toastShows(tr("error_page.log_copied")); }));
  ASSERT_TRUE(pumpUntil([&] {
    return Gtk::Clipboard::get()->wait_for_text() == *LogBuffer::instance().exportCompressed();
  }));

  clickNamed(tr("settings.clear_log"));
  ASSERT_TRUE(pumpUntil([&] { return toastShows(tr("error_page.no_log")); }));
  EXPECT_TRUE(page.snapshot().empty());
  EXPECT_TRUE(LogBuffer::instance().entries().empty());
  const auto before = toastCount();
  clickNamed(tr("settings.copy_all"));
  ASSERT_TRUE(pumpUntil([&] { return toastCount() == before + 1; }));
  EXPECT_TRUE(toastShows(tr("error_page.no_log")));
}

TEST_F(LogPageTest, SavesThePlainLogOrSaysItCouldNot) {
  LogBuffer::instance().add(LogLevel::error, "[Test] first\nsecond line");
  app::LogPage& page = open();
  gchar* folder = g_dir_make_tmp("log-save-XXXXXX", nullptr);
  ASSERT_NE(folder, nullptr);
  const std::string path = std::string(folder) + "/support.txt";
  finish(page.saveTo(path));
  ASSERT_TRUE(pumpUntil([&] { return toastShows(tr("settings.log_saved")); }));
  std::ifstream saved(path);
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_EQ(text.str(), LogBuffer::instance().exportText());

  finish(page.saveTo(std::string(folder) + "/missing/support.txt"));
  ASSERT_TRUE(pumpUntil([&] { return toastShows(tr("settings.save_log_failed")); }));
  g_remove(path.c_str());
  g_rmdir(folder);
  g_free(folder);
}

struct TrafficCase {
  std::string name;
  json data;
  std::vector<std::string> shown;  // texts on the page (keys have a ".")
};

class TrafficLogTest : public ScreenHarness, public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(TrafficLogTest, ShowsWhatThePanelSent) {
  signInDemoAccount();
  panel.options().cannedAnswers["user/stat/getTrafficLog"] = {{"data", GetParam().data}};
  showPage(std::make_unique<app::TrafficLogPage>(services().panel().client()));
  auto* page = top<app::TrafficLogPage>();
  ASSERT_TRUE(pumpUntil([&] { return !page->loading(); }));
  pumpFor(50ms);
  const auto texts = shownTexts();
  for (const std::string& want : GetParam().shown) {
    const std::string text = want.find('.') != std::string::npos && want.back() != 'x' ? tr(want) : want;
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TrafficLogTest,
    ::testing::Values(
        TrafficCase{"Rates",
                    json::array({{{"u", 1024}, {"d", 2048}, {"server_rate", 1.5}, {"record_at", 1709596740}},
                                 {{"u", 0}, {"d", 0}, {"record_at", 1709510340}},
                                 "not a record"}),
                    {"1.5x", "1x", "traffic.upload", "traffic.download"}},
        TrafficCase{"ObjectInsteadOfList", {{"u", 1}}, {"traffic.no_records"}},
        TrafficCase{"EmptyList", json::array(), {"traffic.no_records"}}),
    [](const auto& info) { return info.param.name; });

class TrafficLogFailureTest : public ScreenHarness {};

TEST_F(TrafficLogFailureTest, ShowsThePanelsMessageAndARetry) {
  signInDemoAccount();
  panel.options().faults["user/stat/getTrafficLog"] = demo_panel::Fault{.status = 500, .message = "统计不可用"};
  showPage(std::make_unique<app::TrafficLogPage>(services().panel().client()));
  auto* page = top<app::TrafficLogPage>();
  ASSERT_TRUE(pumpUntil([&] { return page->error().has_value(); }));
  EXPECT_EQ(*page->error(), "统计不可用");
  panel.options().faults.clear();
  panel.options().cannedAnswers["user/stat/getTrafficLog"] = {
      {"data", json::array({{{"u", 5}, {"d", 6}, {"server_rate", "2"}, {"record_at", 0}}})}};
  clickNamed(tr("common.retry"));
  ASSERT_TRUE(pumpUntil([&] { return !page->loading() && page->records().size() == 1; }));
  EXPECT_FALSE(page->error().has_value());
  EXPECT_EQ(page->records()[0].rateText(), "2x");
}

struct ZoneCase {
  std::string name;
  const char* zone;  // POSIX TZ
  std::string date;
};

class RecordDateTest : public ::testing::TestWithParam<ZoneCase> {
 protected:
  void SetUp() override {
    const char* zone = g_getenv("TZ");
    saved_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    g_setenv("TZ", GetParam().zone, TRUE);
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      g_setenv("TZ", saved_->c_str(), TRUE);
    } else {
      g_unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_P(RecordDateTest, IsTheDayInTheLocalTimeZone) {
  // 2024-03-04 23:59 UTC.
  const auto record = app::TrafficRecord::fromJson({{"record_at", 1709596740}});
  EXPECT_EQ(record.dateText(), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(Zones, RecordDateTest,
                         ::testing::Values(ZoneCase{"Utc", "UTC0", "2024-03-04"},
                                           ZoneCase{"EastOfUtc", "CST-8", "2024-03-05"},
                                           ZoneCase{"WestOfUtc", "EST5", "2024-03-04"}),
                         [](const auto& info) { return info.param.name; });

TEST(TrafficRecord, ReadsLenientlyWithDefaults) {
  const auto missing = app::TrafficRecord::fromJson(json::object());
  EXPECT_EQ(missing.upload, 0);
  EXPECT_EQ(missing.download, 0);
  EXPECT_EQ(missing.rateText(), "1x");
  const auto odd = app::TrafficRecord::fromJson({{"u", "12"}, {"d", 3.9}, {"server_rate", nullptr}});
  EXPECT_EQ(odd.upload, 12);
  EXPECT_EQ(odd.download, 3);
  EXPECT_EQ(odd.rateText(), "1x");
}

}  // namespace
}  // namespace screen_test
