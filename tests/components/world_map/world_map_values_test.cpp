/*
 * Checks plain functions over WorldMapValues: the text of the marker's label, whether there is a
 * location to mark, and whether the marker should pulse. They need no window, loop or service, so
 * each case just passes values in and compares the result.
 */
#include <gtest/gtest.h>

#include "app/components/world_map/world_map_values.h"

namespace {

using app::WorldMapValues;

// A part can be absent or present but empty; the table has both forms because they must give the
// same label.
struct LabelCase {
  const char* name;
  std::optional<std::string> city, country;
  const char* label;
};

class MarkerLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MarkerLabel, JoinsTheNonEmptyParts) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(app::markerLabel(WorldMapValues{.city = c.city, .country = c.country}), c.label);
}

// The comma appears only between two non-empty parts, so the last two cases must give an empty
// label and not a lone separator.
INSTANTIATE_TEST_SUITE_P(Table, MarkerLabel,
                         ::testing::Values(LabelCase{"Both", "东京", "日本", "东京, 日本"},
                                           LabelCase{"EmptyCity", "", "Japan", "Japan"},
                                           LabelCase{"NoCity", std::nullopt, "Japan", "Japan"},
                                           LabelCase{"EmptyCountry", "Tokyo", "", "Tokyo"},
                                           LabelCase{"BothEmpty", "", "", ""},
                                           LabelCase{"NeitherGiven", std::nullopt, std::nullopt,
                                                     ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapLocation, NeedsBothCoordinatesAndPulsesOnlyWhenProtected) {
  EXPECT_FALSE(app::hasLocation({.latitude = 35.68}));
  EXPECT_FALSE(app::hasLocation({.longitude = 139.69}));
  // Presence counts, not the number: zero is a valid latitude and longitude.
  EXPECT_TRUE(app::hasLocation({.latitude = 0.0, .longitude = 0.0}));
  // Each refused case lacks one condition, first the connection and then the longitude.
  EXPECT_FALSE(app::pulseWanted({.latitude = 1.0, .longitude = 2.0}));
  EXPECT_FALSE(app::pulseWanted({.latitude = 1.0, .connected = true}));
  EXPECT_TRUE(app::pulseWanted({.latitude = 1.0, .longitude = 2.0, .connected = true}));
}

}  // namespace
