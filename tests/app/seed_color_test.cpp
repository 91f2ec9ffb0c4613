#include <gtest/gtest.h>

#include "app/startup_app.h"

namespace {

TEST(SeedColorTest, ReadsTheSettingOrFallsBackToTheDefaultGreen) {
  const struct {
    std::optional<std::string> setting;
    std::uint32_t argb;
  } cases[] = {
      {"#7154fe", 0xFF7154FE},
      {"7154FE", 0xFF7154FE},  // the "#" is optional
      {std::nullopt, 0xFF22B83D},
      // Short, long or non-hexadecimal values would make a transparent or
      // garbled seed.
      {"#123", 0xFF22B83D},
      {"#7154fe00", 0xFF22B83D},
      {"#71g4fe", 0xFF22B83D},
      {"", 0xFF22B83D},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::seedColorFrom(c.setting), app::Color::fromArgb(c.argb))
        << c.setting.value_or("(absent)");
  }
}

}  // namespace
