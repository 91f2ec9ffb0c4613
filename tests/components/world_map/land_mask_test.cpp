/*
 * Checks the land mask in two ways: the built-in world mask against known places, and the hex
 * parser against small masks made by hand. The world tests ask by latitude and longitude, while
 * the parser tests ask by row and column, so a failure shows whether the data and projection or
 * the decoding is at fault. Hand-made masks start as all sea from emptyMask() and have single
 * digits changed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/components/world_map/land_mask.h"

namespace {

using app::LandMask;

struct Place {
  const char* name;
  double latitude, longitude;
  bool land;
};

class WorldLandMask : public ::testing::TestWithParam<Place> {};

TEST_P(WorldLandMask, KnowsLandFromSea) {
  const Place& place = GetParam();
  EXPECT_EQ(LandMask::world().isLandAt(place.latitude, place.longitude), place.land);
}

// North at the top and east to the right: a mirrored or shifted mask puts
// at least one of these in the wrong element.
INSTANTIATE_TEST_SUITE_P(
    Places, WorldLandMask,
    ::testing::Values(Place{"CentralAfrica", 2, 22, true}, Place{"Sahara", 23, 10, true},
                      Place{"CentralAsia", 45, 75, true}, Place{"Tokyo", 35.68, 139.69, true},
                      Place{"Beijing", 39.9, 116.4, true}, Place{"Denver", 39.7, -105, true},
                      Place{"Manaus", -3.1, -60, true}, Place{"Sydney", -33.8, 150.9, true},
                      Place{"SouthPole", -89.9, 0, true}, Place{"MidPacific", 0, -160, false},
                      Place{"Atlantic", 30, -40, false}, Place{"IndianOcean", -20, 80, false},
                      Place{"GulfOfMexico", 25, -90, false}, Place{"Caspian", 42, 50.5, false},
                      Place{"NorthPole", 89.9, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LandMaskWrap, LongitudesWrapAndBeyondThePolesIsSea) {
  const LandMask& world = LandMask::world();
  EXPECT_TRUE(world.isLandAt(2, 22 + 360));
  // Two full turns west, so correcting by a single 360 would not bring the longitude back into
  // range.
  EXPECT_TRUE(world.isLandAt(2, 22 - 720));
  // The South Pole itself is land in the table above, so clamping -95 to the pole would give the
  // wrong answer.
  EXPECT_FALSE(world.isLandAt(-95, 0));
  // Rows run from 0 to kRows - 1; this is the first index past the end. Cell indices outside the
  // grid must read as sea.
  EXPECT_FALSE(world.isLand(LandMask::kRows, 0));
  EXPECT_FALSE(world.isLand(0, -1));
}

std::string emptyMask() {
  // One digit for four cells, so the length is a quarter of the cell count, and '0' marks all four
  // as sea.
  return std::string(LandMask::kColumns * LandMask::kRows / 4, '0');
}

// Each digit holds four cells, the most significant bit first, row by row.
TEST(LandMaskParse, ReadsTheMostSignificantBitFirst) {
  std::string hex = emptyMask();
  hex[0] = '8';                           // row 0, cell 0
  hex[LandMask::kColumns / 4 + 1] = '1';  // row 1, cells 4..7: the last
  hex.back() = 'C';                       // the last row's last four: the first two
  // The added newline must be tolerated, as it is not part of the digit count.
  const LandMask mask = LandMask::_parseHex(hex + "\n");
  EXPECT_TRUE(mask.isLand(0, 0));
  EXPECT_FALSE(mask.isLand(0, 1));
  // With the bits read in reverse, the digit 8 would set this cell instead of cell 0.
  EXPECT_FALSE(mask.isLand(0, 3));
  EXPECT_FALSE(mask.isLand(1, 4));
  EXPECT_TRUE(mask.isLand(1, 7));
  EXPECT_TRUE(mask.isLand(LandMask::kRows - 1, LandMask::kColumns - 4));
  EXPECT_TRUE(mask.isLand(LandMask::kRows - 1, LandMask::kColumns - 3));
  EXPECT_FALSE(mask.isLand(LandMask::kRows - 1, LandMask::kColumns - 1));
}

TEST(LandMaskParse, RejectsTextsOfTheWrongShape) {
  const std::string good = emptyMask();
  std::string notHex = good;
  // The length stays right, so only a check of the digits themselves can reject this text.
  notHex[100] = 'g';
  // In turn: one digit short, one too many, a letter outside hex, and nothing at all.
  for (const std::string& bad : {good.substr(1), good + "0", notHex, std::string()}) {
    EXPECT_THROW(LandMask::_parseHex(bad), std::invalid_argument) << bad.size() << " digits";
  }
}

}  // namespace
