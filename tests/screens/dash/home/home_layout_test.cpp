// The home tab in a wide window: the tablet arrangement, at most 900 wide
// and centred, the map and switches left of the subscription cards; and the
// arrangement changing when the window does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/components/world_map/world_map_card.h"
#include "app/screens/dash/home/home_page.h"
#include "app/screens/dash/home/subscribe_card.h"
#include "app/screens/dash/home/tablet_subscribe_cards.h"
#include "tests/screens/screen_harness.h"
#include "tests/support/loop.h"
#include "tests/support/widget_tree.h"

namespace {

using app::HomeLayoutKind;

class HomeScreen : public app::Screen {
 public:
  explicit HomeScreen(app::AppServices& services) : home(services, nullptr) {
    pack_start(home, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }
  app::HomePage home;
};

class HomeLayoutTest : public screen_test::ScreenHarness {
 protected:
  void SetUp() override {
    ScreenHarness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // No plan: the tab starts no core, the cards still show.
    removeDemoPlan();
    signInDemoAccount();
  }

  // The window may stay wider while the wider arrangement's content needs
  // it; the page follows in steps until it fits.
  void resize(int width, int height) {
    window().set_resizable(true);
    window().resize(width, height);
    testing_support::pumpUntil([&] {
      return window().get_allocated_width() == width && window().get_allocated_height() == height;
    }, std::chrono::seconds(3));
    testing_support::pumpFor(std::chrono::milliseconds(100));
  }

  template <class T>
  T* mapped() {
    auto found = testing_support::findWidgets(window(), [](Gtk::Widget& w) {
      return w.get_mapped() && dynamic_cast<T*>(&w) != nullptr;
    });
    return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
  }

  // Where `widget` sits in the window.
  Gdk::Rectangle placeOf(Gtk::Widget& widget) {
    int x = 0, y = 0;
    widget.translate_coordinates(window(), 0, 0, x, y);
    return Gdk::Rectangle(x, y, widget.get_allocated_width(), widget.get_allocated_height());
  }

  // Kept for the screenshots when HOME_SHOTS_DIR names a folder.
  static void keepShot(const std::string& name) {
    const char* dir = std::getenv("HOME_SHOTS_DIR");
    if (!dir) return;
    const std::string command = "import -window root -crop 1200x800+0+0 '" + std::string(dir) + "/" + name + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
  }
};

TEST_F(HomeLayoutTest, AWideWindowGetsTheTabletArrangement) {
  showPage(std::make_unique<HomeScreen>(services()));
  auto& home = top<HomeScreen>()->home;
  // The cards are built in the turn after the page's showing.
  ASSERT_TRUE(testing_support::pumpUntil([&] { return home.layout().has_value(); }));
  EXPECT_EQ(home.layout(), HomeLayoutKind::portrait);
  EXPECT_NE(mapped<app::SubscribeCard>(), nullptr);

  resize(1200, 800);
  ASSERT_EQ(window().get_allocated_width(), 1200);
  ASSERT_TRUE(testing_support::pumpUntil([&] { return home.layout() == HomeLayoutKind::landscapeTablet; }));
  ASSERT_TRUE(testing_support::pumpUntil([&] { return mapped<app::TabletSubscribeCards>() != nullptr; }));
  testing_support::pumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(mapped<app::SubscribeCard>(), nullptr) << "the compact card is gone";
  auto* map = mapped<app::WorldMapCard>();
  ASSERT_NE(map, nullptr);
  const auto mapPlace = placeOf(*map);
  const auto cardsPlace = placeOf(*mapped<app::TabletSubscribeCards>());
  EXPECT_LT(mapPlace.get_x() + mapPlace.get_width(), cardsPlace.get_x()) << "the map left of the cards";
  const int used = cardsPlace.get_x() + cardsPlace.get_width() - mapPlace.get_x();
  EXPECT_LE(used, 900);
  EXPECT_NEAR(mapPlace.get_x(), 1200 - (cardsPlace.get_x() + cardsPlace.get_width()), 2) << "centred";
  keepShot("home-landscape-tablet.png");

  resize(800, 500);
  EXPECT_TRUE(testing_support::pumpUntil([&] {
    window().resize(800, 500);
    return home.layout() == HomeLayoutKind::landscapePhone;
  }));
  EXPECT_TRUE(testing_support::pumpUntil([&] { return mapped<app::SubscribeCard>() != nullptr; }));
}

}  // namespace
