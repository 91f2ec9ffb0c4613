/*
 * Checks the card that holds either a dotted map or a tile map, as WorldMapCard::useDotMap()
 * decides. The tests ask the card which map it has and go on with that one, so they hold for both
 * kinds of build. They look at the map's size, at values passed on by update() and at the alpha of
 * rendered corner pixels.
 */
#include <gtest/gtest.h>

#include "app/components/theme/theme.h"
#include "app/components/world_map/world_map_card.h"
#include "app/services/theme_prefs.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using namespace std::chrono_literals;
using app::WorldMapCard;
using app::WorldMapValues;

// Over central Africa the dotted map has a land dot in its top-left corner
// (17° N, 7.6° E); the tile map has its grey background there.
const WorldMapValues kAfrica{.latitude = 5, .longitude = 20};

class WorldMapCardTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The theme is switched and the clock moved on before a card exists, so no card is created in
    // the middle of the change.
    app::ThemePrefs::themeNotifier().set(app::ThemeMode::Dark);
    clock_.advance(1s);
  }
};

TEST_F(WorldMapCardTest, ShowsTheMapTheBuildAsksFor) {
  auto* card = Gtk::make_managed<WorldMapCard>(kAfrica);
  show(*card);
  // Together the two checks demand exactly one map, never both or neither.
  EXPECT_EQ(card->dotMap() != nullptr, WorldMapCard::useDotMap());
  EXPECT_EQ(card->tileMap() != nullptr, !WorldMapCard::useDotMap());
  Gtk::Widget* map = card->dotMap() ? static_cast<Gtk::Widget*>(card->dotMap()) : card->tileMap();
  EXPECT_EQ(map->get_allocated_width(), 400) << "the map fills the card";
  EXPECT_EQ(map->get_allocated_height(), 647);
}

TEST_F(WorldMapCardTest, HandsUpdatesToTheMapShown) {
  // Starts without coordinates, so the ones read back can only have come through update().
  auto* card = Gtk::make_managed<WorldMapCard>(WorldMapValues{});
  show(*card);
  card->update(kAfrica);
  const WorldMapValues& shown =
      card->dotMap() ? card->dotMap()->values() : card->tileMap()->values();
  EXPECT_EQ(shown.latitude, kAfrica.latitude);
  EXPECT_EQ(shown.longitude, kAfrica.longitude);
}

TEST_F(WorldMapCardTest, ACornerRadiusCutsTheCorners) {
  auto* card = Gtk::make_managed<WorldMapCard>(kAfrica);
  show(*card);
  EXPECT_GT(pixel(render(*card), 0, 0).a, 0.3) << "square corners paint the corner";
  card->setCornerRadius(16);
  auto surface = render(*card);
  EXPECT_EQ(pixel(surface, 0, 0).a, 0);
  // The last pixel of a 400 × 647 card, diagonally opposite the first.
  EXPECT_EQ(pixel(surface, 399, 646).a, 0);
}

}  // namespace
