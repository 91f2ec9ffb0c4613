/*
 * Logs through appLogger and compares its two outputs: the console, where a message appears in a
 * coloured box, and the ring in LogBuffer, which keeps a plain copy. LogCapture provides the
 * captured console lines, with or without their colour codes. One call makes one box and at most
 * one ring entry, however many lines the message has. The ring leaves out borders, rules and blank
 * lines, while the console shows them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "app/services/log/app_logger.h"
#include "app/services/log/log_buffer.h"
#include "tests/services/log/log_capture.h"

namespace test_services {
namespace {

using app::appLogger;
using app::LogBuffer;
using app::LogLevel;

// A box border: the corner and 119 dashes, 120 characters wide. The dash takes several bytes in
// UTF-8, so it is appended as a string.
std::string rule(const std::string& corner) {
  std::string line = corner;
  for (int i = 0; i < 119; ++i) line += "─";
  return line;
}

void logAt(LogLevel level, const std::string& text) {
  switch (level) {
    case LogLevel::debug:
      return appLogger.debug(text);
    case LogLevel::info:
      return appLogger.info(text);
    case LogLevel::warning:
      return appLogger.warning(text);
    case LogLevel::error:
      return appLogger.error(text);
  }
}

// The marker includes its trailing space and precedes the text in both outputs; the letter appears
// in brackets in the export.
struct LevelCase {
  LogLevel level;
  std::string marker;
  std::string letter;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << c.letter;
}

// LogCapture is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class LoggerLevelTest : public LogCapture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LoggerLevelTest, PrintsTheBoxAndKeepsTheMarkedLineInTheRing) {
  const LevelCase& c = GetParam();
  logAt(c.level, "[API] activated: https://panel.test");

  EXPECT_EQ(plainConsoleLines(),
            (std::vector<std::string>{
                rule("┌"), "│ " + c.marker + "[API] activated: https://panel.test", rule("└")}));
  // Every printed line carries the level's colour and ends with a reset.
  const std::regex coloured("^\x1B\\[[0-9;]*m.*\x1B\\[0m$");
  for (const std::string& line : consoleLines()) {
    EXPECT_TRUE(std::regex_match(line, coloured)) << line;
  }

  const auto entries = LogBuffer::instance().entries();
  // One entry for three printed lines: the borders do not reach the ring.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, c.level);
  EXPECT_EQ(entries[0].message, c.marker + "[API] activated: https://panel.test");
  // The export line takes its time from the entry itself, so the check does not depend on the
  // clock.
  EXPECT_EQ(LogBuffer::instance().exportText(), entries[0].timeStr() + " [" + c.letter + "] " +
                                                    c.marker +
                                                    "[API] activated: https://panel.test\n");
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LoggerLevelTest,
                         ::testing::Values(LevelCase{LogLevel::debug, "🐛 ", "D"},
                                           LevelCase{LogLevel::info, "💡 ", "I"},
                                           LevelCase{LogLevel::warning, "⚠️ ", "W"},
                                           LevelCase{LogLevel::error, "⛔ ", "E"}));

class LoggerTest : public LogCapture {};

// The marker is repeated on each line, but the lines stay together in one entry, joined by line
// breaks.
TEST_F(LoggerTest, ThreeLineMessageIsOneRingEntryAndFiveConsoleLines) {
  appLogger.info("[Home] nodes:\n香港 01\n日本 02");

  EXPECT_EQ(plainConsoleLines(),
            (std::vector<std::string>{rule("┌"), "│ 💡 [Home] nodes:", "│ 💡 香港 01", "│ 💡 日本 02",
                                      rule("└")}));
  const auto entries = LogBuffer::instance().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "💡 [Home] nodes:\n💡 香港 01\n💡 日本 02");
}

TEST_F(LoggerTest, LevelsHaveDistinctColours) {
  appLogger.debug("d");
  appLogger.info("i");
  appLogger.warning("w");
  appLogger.error("e");
  std::set<std::string> colours;
  const auto lines = consoleLines();
  for (std::size_t event = 0; event < 4; ++event) {
    // A one-line message prints three lines, so the top borders are at 0, 3, 6 and 9.
    const std::string& line = lines.at(event * 3);
    // The escape sequence ends at the first "m", so this cuts out the colour code alone. The set
    // drops duplicates, and two levels sharing a colour would leave fewer than four.
    colours.insert(line.substr(0, line.find('m') + 1));
  }
  EXPECT_EQ(colours.size(), 4u);
}

struct RingCase {
  std::string name;
  std::string message;
  std::optional<std::string> ring;  // none: nothing reaches the ring
};

void PrintTo(const RingCase& c, std::ostream* os) {
  *os << c.name;
}

class LoggerRingTest : public LogCapture, public ::testing::WithParamInterface<RingCase> {};

// Whatever the ring keeps, the console shows every message line.
TEST_P(LoggerRingTest, KeepsOnlyTheTextLines) {
  const RingCase& c = GetParam();
  appLogger.info(c.message);

  // Two line breaks mean three message lines, and with the two borders the console shows five.
  const std::size_t messageLines = std::count(c.message.begin(), c.message.end(), '\n') + 1;
  EXPECT_EQ(plainConsoleLines().size(), messageLines + 2);

  const auto entries = LogBuffer::instance().entries();
  if (c.ring) {
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, *c.ring);
  } else {
    // The streamed part is evaluated only when the check fails, and then entries[0] exists.
    EXPECT_TRUE(entries.empty()) << entries[0].message;
  }
}

// A line made up of rule characters or white space is dropped, and a message with nothing else
// adds no entry. The same characters within text stay, as in "-1 retries left", but colour codes
// are taken out.
INSTANTIATE_TEST_SUITE_P(
    Messages, LoggerRingTest,
    ::testing::Values(RingCase{"Dashes", "-----", std::nullopt},
                      RingCase{"Pluses", "+++", std::nullopt},
                      RingCase{"AsciiRule", "+---+---+", std::nullopt},
                      RingCase{"RuleUnderHeading", "[Auth] table\n----------\nrow",
                               "💡 [Auth] table\n💡 row"},
                      RingCase{"BlankLinesDropped", "[API] a\n\n   \nb", "💡 [API] a\n💡 b"},
                      RingCase{"OnlyWhiteSpace", "  \t", std::nullopt},
                      RingCase{"DashInsideText", "-1 retries left", "💡 -1 retries left"},
                      RingCase{"BoxCharactersInsideText", "│ 节点选择 ─ 自动选择（推荐）",
                               "💡 │ 节点选择 ─ 自动选择（推荐）"},
                      RingCase{"ColourInsideText", "[X] \x1B[1mbold\x1B[0m", "💡 [X] bold"}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoggerTest, BrokenUtf8BecomesReplacementCharacters) {
  // Neither 0xff nor 0xfe can occur in UTF-8, so each becomes a replacement character of its own
  // and the text around them survives.
  appLogger.warning(std::string("[订阅解析] bad \xff\xfe end"));
  const auto entries = LogBuffer::instance().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "⚠️ [订阅解析] bad \uFFFD\uFFFD end");
}

TEST_F(LoggerTest, The501stEventPushesOutTheFirst) {
  // The ring holds 500 entries, so 501 events leave numbers 2 to 501. Counting from 1 makes the
  // lost one "event 1".
  for (int i = 1; i <= 501; ++i) appLogger.info("[T] event " + std::to_string(i));

  const auto entries = LogBuffer::instance().entries();
  ASSERT_EQ(entries.size(), LogBuffer::kCapacity);
  EXPECT_EQ(entries.front().message, "💡 [T] event 2");
  EXPECT_EQ(entries.back().message, "💡 [T] event 501");
}

}  // namespace
}  // namespace test_services
