/*
 * Tests the ring of log entries directly, without the logger in front of it: time stamps,
 * capacity, text export and compressed export. The ring is one object shared by the whole process,
 * so the fixture empties it around each test. The compressed form is checked against outside
 * tools: a shell pipeline must turn it back into the text export, and Python's zlib must produce
 * the same bytes.
 */
#include "app/services/log/log_buffer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

#include "tests/services/child_process.h"

namespace test_services {
namespace {

using app::LogBuffer;
using app::LogEntry;
using app::LogLevel;

struct ClockCase {
  int hour, minute, second;
  std::string text;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.text;
}

class TimeStrTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TimeStrTest, IsLocalTimeWithTwoDigitFields) {
  const ClockCase& c = GetParam();
  // std::tm counts years from 1900 and months from 0. With tm_isdst at -1, mktime works out
  // daylight saving itself. It reads the fields as local time and timeStr converts back to local
  // time, so the result does not depend on the machine's time zone.
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 15;
  local.tm_hour = c.hour;
  local.tm_min = c.minute;
  local.tm_sec = c.second;
  local.tm_isdst = -1;
  const LogEntry entry{std::chrono::system_clock::from_time_t(std::mktime(&local)), LogLevel::info,
                       "x"};
  EXPECT_EQ(entry.timeStr(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Clock, TimeStrTest,
                         ::testing::Values(ClockCase{0, 0, 0, "00:00:00"},
                                           ClockCase{7, 4, 9, "07:04:09"},
                                           ClockCase{12, 30, 5, "12:30:05"},
                                           ClockCase{23, 59, 59, "23:59:59"}));

class LogBufferTest : public ::testing::Test {
 protected:
  // Entries left by other tests in this process would upset the counts.
  void SetUp() override { ring.clear(); }
  void TearDown() override { ring.clear(); }

  LogBuffer& ring = LogBuffer::instance();
};

TEST_F(LogBufferTest, ExportWritesOneStampedLinePerEntryOldestFirst) {
  ring.add(LogLevel::info, "msg");
  ring.add(LogLevel::error, "first\nsecond");
  const auto entries = ring.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(std::regex_match(entries[0].timeStr(), std::regex(R"(\d\d:\d\d:\d\d)")));
  // The stamps are taken from the entries, as add() sets them from the clock. A message of two
  // lines gets one stamp, and its second line follows bare.
  EXPECT_EQ(ring.exportText(),
            entries[0].timeStr() + " [I] msg\n" + entries[1].timeStr() + " [E] first\nsecond\n");
}

TEST_F(LogBufferTest, AddKeepsTheLast500) {
  // 1200 entries overrun the ring more than twice; the last 500 are 700 to 1199.
  for (int i = 0; i < 1200; ++i) ring.add(LogLevel::debug, std::to_string(i));
  const auto entries = ring.entries();
  ASSERT_EQ(entries.size(), 500u);
  EXPECT_EQ(entries.front().message, "700");
  EXPECT_EQ(entries.back().message, "1199");
}

TEST_F(LogBufferTest, EmptyRingHasNoCompressedExport) {
  EXPECT_EQ(ring.exportCompressed(), std::nullopt);
  // A ring that was filled and then cleared must behave like one that was never used.
  ring.add(LogLevel::info, "x");
  ring.clear();
  EXPECT_EQ(ring.entries().size(), 0u);
  EXPECT_EQ(ring.exportText(), "");
  EXPECT_EQ(ring.exportCompressed(), std::nullopt);
}

// The compressed export is pasted to support staff, who read it with the
// usual tools; it must come back byte for byte.
TEST_F(LogBufferTest, CompressedExportDecodesWithSystemToolsToTheTextExport) {
  ring.add(LogLevel::info, "💡 [API] activated: https://panel.test");
  ring.add(LogLevel::warning,
           "⚠️ [订阅解析] 节点选择\n⚠️ 自动选择（推荐）");
  for (int i = 0; i < 200; ++i)
    ring.add(LogLevel::debug, "🐛 [ClashAPI] delay " + std::to_string(i));

  const auto compressed = ring.exportCompressed();
  ASSERT_TRUE(compressed.has_value());
  // The list has no line break, so the text must come as one unbroken line.
  EXPECT_EQ(compressed->find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);

  // The shell reports the status of the last command in a pipe, here gzip, which checks the data's
  // length and checksum while unpacking.
  const auto decoded = runChild({"/bin/sh", "-c", "base64 -d | gzip -d"}, *compressed);
  ASSERT_TRUE(decoded.has_value()) << "cannot start /bin/sh";
  EXPECT_EQ(decoded->exitStatus, 0) << decoded->err;
  EXPECT_EQ(decoded->out, ring.exportText());
}

// Level 6, window bits 15, memLevel 8 and the default strategy fix the exact
// bytes; Python's zlib binding, given the same settings, must agree.
TEST_F(LogBufferTest, CompressedExportUsesTheAgreedDeflateSettings) {
  for (int i = 0; i < 50; ++i)
    ring.add(LogLevel::info, "💡 [API] probing: https://panel.test/" + std::to_string(i));
  const auto compressed = ring.exportCompressed();
  ASSERT_TRUE(compressed.has_value());

  // The 31 is 15 window bits plus 16, which makes zlib write a gzip wrapper. zlib's default gzip
  // header carries no current time, so two runs can match byte for byte.
  const auto reference =
      runChild({"/usr/bin/python3", "-c",
                "import base64, sys, zlib\n"
                "c = zlib.compressobj(6, zlib.DEFLATED, 31, 8, zlib.Z_DEFAULT_STRATEGY)\n"
                "data = c.compress(sys.stdin.buffer.read()) + c.flush()\n"
                "sys.stdout.write(base64.b64encode(data).decode())"},
               ring.exportText());
  // Python is optional here: if it is missing or fails, the test is skipped and not failed.
  if (!reference || reference->exitStatus != 0) {
    GTEST_SKIP() << "/usr/bin/python3 is not available";
  }
  EXPECT_EQ(*compressed, reference->out);
}

}  // namespace
}  // namespace test_services
