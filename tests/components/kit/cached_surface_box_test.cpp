// The cached surface against GTK's own rendering of the same stylesheet: a
// plain box of the same class and size beside it paints its background,
// border and shadow directly, pixel for pixel what the cache must show.
#include "app/components/kit/cached_surface_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/services/theme_prefs.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using namespace std::chrono_literals;

// Room around each box for its whole shadow (the dark theme's reaches 32
// pixels), so neither box's shadow falls on the other's.
constexpr int kMargin = 40;

struct SurfaceCase {
  const char* name;
  const char* styleClass;
  int width, height;
  bool dark;
};

class CachedSurfaceBoxTest : public kit_test::KitTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(CachedSurfaceBoxTest, PaintsWhatGtkPaintsForTheSameStyle) {
  const SurfaceCase& c = GetParam();
  if (c.dark) {
    app::ThemePrefs::themeNotifier().set(app::ThemeMode::Dark);
    clock_.advance(1s);  // past the theme's cross-fade
  }
  auto* cached = Gtk::make_managed<app::CachedSurfaceBox>(Gtk::ORIENTATION_VERTICAL, c.styleClass);
  auto* plain = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  plain->get_style_context()->add_class(c.styleClass);
  if (c.dark) plain->get_style_context()->add_class("oc-dark");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  for (Gtk::Box* box : {static_cast<Gtk::Box*>(cached), plain}) {
    box->set_size_request(c.width, c.height);
    box->set_margin_start(kMargin);
    box->set_margin_end(kMargin);
    box->set_margin_top(kMargin);
    box->set_margin_bottom(kMargin);
    box->set_valign(Gtk::ALIGN_START);
    row->pack_start(*box, Gtk::PACK_SHRINK);
  }
  show(*row, 2 * c.width + 4 * kMargin, c.height + 2 * kMargin);
  frames();
  ASSERT_EQ(cached->get_allocated_width(), c.width);
  ASSERT_EQ(cached->get_allocated_height(), c.height);

  auto picture = render(*row);
  picture->flush();
  const int offset = plain->get_allocation().get_x() - cached->get_allocation().get_x();
  int differing = 0, painted = 0;
  for (int y = 0; y < c.height + 2 * kMargin; ++y) {
    const unsigned char* line = picture->get_data() + y * picture->get_stride();
    for (int x = 0; x < (c.width + 2 * kMargin) * 4; ++x) {
      const int mine = line[x], gtk = line[x + offset * 4];
      if (std::abs(mine - gtk) > 1) ++differing;
      if (gtk != 0) ++painted;
    }
  }
  EXPECT_GT(painted, c.width * c.height) << "GTK painted the box and its shadow";
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(cached->surfaceRenders(), 1);
}

// Cards and bars of the sizes the screens give them, in both themes (whose
// shadows differ), down to a box no larger than its corners.
INSTANTIATE_TEST_SUITE_P(Table, CachedSurfaceBoxTest,
                         ::testing::Values(SurfaceCase{"CardLight", "oc-card", 352, 180, false},
                                           SurfaceCase{"CardDark", "oc-card", 352, 180, true},
                                           SurfaceCase{"WideCard", "oc-card", 352, 60, false},
                                           SurfaceCase{"SmallCard", "oc-card", 56, 56, false},
                                           SurfaceCase{"TabBarLight", "oc-tab-bar", 300, 64, false},
                                           SurfaceCase{"TabBarDark", "oc-tab-bar", 300, 64, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
