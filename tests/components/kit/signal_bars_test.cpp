#include <gtest/gtest.h>

#include <optional>

#include "app/components/kit/app_card.h"
#include "app/components/kit/signal_bars.h"
#include "app/components/theme/theme.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using namespace std::chrono_literals;
using app::Color;
using app::SignalBars;

const Color kGreen = Color::fromArgb(0xFF4CAF50);
const Color kOrange = Color::fromArgb(0xFFFF9800);
const Color kRed = Color::fromArgb(0xFFFF5252);
const Color kUnlit = Color::fromArgb(0xFF9E9E9E).withAlpha(0.25);

class SignalBarsTest : public kit_test::KitTest {
 protected:
  SignalBars& place(std::optional<int> latency, bool loading) {
    bars_ = Gtk::make_managed<SignalBars>(latency, loading);
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    page->pack_start(*bars_, Gtk::PACK_SHRINK);
    show(*page);
    return *bars_;
  }

  // Checks both what the meter says it draws and the pixels it paints: the
  // middle of each bar, 3 above the bottom, clear of the rounded corners.
  void expectBars(const SignalBars::BarColors& expected) {
    const auto colors = bars_->barColors();
    auto surface = render(*bars_);
    // A wrong size ends this helper before the sampling, whose fixed coordinates fit a 21 by 13
    // surface. The calling test itself still runs on.
    ASSERT_EQ(surface->get_width(), 21);
    ASSERT_EQ(surface->get_height(), 13);
    for (int i = 0; i < SignalBars::kBars; ++i) {
      EXPECT_TRUE(sameColor(colors[i], expected[i])) << "bar " << i;
      // Bars repeat every 4.5, and the cast drops the half, so the sampled columns are 1, 5, 10,
      // 14 and 19.
      EXPECT_TRUE(sameColor(pixel(surface, static_cast<int>(4.5 * i + 1), 10), expected[i]))
          << "painted bar " << i;
    }
  }

  SignalBars* bars_ = nullptr;
};

struct LatencyCase {
  const char* name;
  std::optional<int> latency;
  int level;
  Color lit;
};

class LatencyLevels : public SignalBarsTest, public ::testing::WithParamInterface<LatencyCase> {};

TEST_P(LatencyLevels, LightTheLowBarsInTheLevelsColour) {
  const auto& c = GetParam();
  EXPECT_EQ(SignalBars::levelFor(c.latency), c.level);
  place(c.latency, false);
  SignalBars::BarColors expected;
  // A level counts lit bars from the left: level 3 lights bars 0 to 2 and leaves 3 and 4 unlit.
  // Level 0 lights none, so the lit colour in those cases has no effect.
  for (int i = 0; i < SignalBars::kBars; ++i) expected[i] = i < c.level ? c.lit : kUnlit;
  expectBars(expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LatencyLevels,
                         ::testing::Values(LatencyCase{"Ms199", 199, 5, kGreen},
                                           LatencyCase{"Ms200", 200, 4, kGreen},
                                           LatencyCase{"Ms999", 999, 3, kOrange},
                                           LatencyCase{"Ms1000", 1000, 2, kOrange},
                                           LatencyCase{"Ms1500", 1500, 1, kRed},
                                           LatencyCase{"Ms0", 0, 5, kGreen},
                                           LatencyCase{"None", std::nullopt, 0, kUnlit},
                                           LatencyCase{"NegativeIsNoMeasurement", -1, 0, kUnlit}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WaitingCase {
  // Times past 800 start over: 970 is 170 into the second cycle, which falls in the same fifth as
  // 170 and gives the same first bar, 1.
  std::chrono::milliseconds at;  // into the 800 ms cycle
  int first;                     // the first of the two lit bars
};

class WaitingPattern : public SignalBarsTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingPattern, LightsTwoNeighboursInThePrimaryColour) {
  // The latency of 300 would have a level of its own, but while loading is set the waiting pattern
  // is expected in its place.
  place(300, true);
  advance(GetParam().at);
  const Color primary = app::Theme::instance().scheme().primary;
  SignalBars::BarColors expected;
  expected.fill(kUnlit);
  expected[GetParam().first] = primary;
  // The pair wraps at the right end: with first at 4 the second lit bar is (4 + 1) % 5 = 0.
  expected[(GetParam().first + 1) % SignalBars::kBars] = primary;
  expectBars(expected);
}

// 160 ms is a fifth of the cycle; the last fifth wraps round to the first bar,
// and the cycle repeats.
INSTANTIATE_TEST_SUITE_P(Table, WaitingPattern,
                         ::testing::Values(WaitingCase{0ms, 0}, WaitingCase{170ms, 1},
                                           WaitingCase{400ms, 2}, WaitingCase{500ms, 3},
                                           WaitingCase{700ms, 4}, WaitingCase{970ms, 1}));

TEST_F(SignalBarsTest, StoppingTheWaitShowsTheLevelAtOnce) {
  auto& bars = place(150, true);
  advance(500ms);
  // 500 ms is 0.625 of the 800 ms cycle. This proves the animation was running, without which the
  // zero phases checked below would say nothing.
  ASSERT_GT(bars.waitingPhase(), 0.5);

  bars.setLoading(false);
  // No frame in between: the very next paint shows the level.
  expectBars({kGreen, kGreen, kGreen, kGreen, kGreen});
  EXPECT_EQ(bars.waitingPhase(), 0);
  // A phase that was merely reset would have moved on by now, so the second look tells a stopped
  // animation from a restarted one.
  advance(300ms);
  EXPECT_EQ(bars.waitingPhase(), 0) << "the waiting animation must have stopped";
  expectBars({kGreen, kGreen, kGreen, kGreen, kGreen});
}

// The wave redraws the meter alone: a tick that queued a resize would lay the
// whole column out again, and a card that rendered its blurred shadow anew
// for every frame behind the meter would cost a frame's budget at each tick.
TEST_F(SignalBarsTest, TheWaveInACardNeitherLaysOutNorRepaintsTheCardSurface) {
  bars_ = Gtk::make_managed<SignalBars>(300, true);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->pack_end(*bars_, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<app::AppCard>(*row, 12);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->set_border_width(20);
  page->pack_start(*card, Gtk::PACK_SHRINK);
  show(*page);
  frames();
  ASSERT_GE(card->surfaceRenders(), 1) << "the card paints its surface";
  const int rendersBefore = card->surfaceRenders();
  int layouts = 0;
  for (Gtk::Widget* widget : {static_cast<Gtk::Widget*>(page), static_cast<Gtk::Widget*>(card),
                              static_cast<Gtk::Widget*>(row)}) {
    widget->signal_size_allocate().connect([&layouts](Gtk::Allocation&) { ++layouts; });
  }

  const Color primary = app::Theme::instance().scheme().primary;
  for (int step = 0; step < 5; ++step) {
    advance(170ms);
    const int first = static_cast<int>(bars_->waitingPhase() * SignalBars::kBars) % SignalBars::kBars;
    SignalBars::BarColors expected;
    expected.fill(kUnlit);
    expected[first] = primary;
    expected[(first + 1) % SignalBars::kBars] = primary;
    expectBars(expected);
  }
  EXPECT_EQ(layouts, 0) << "a tick laid the parents out again";
  EXPECT_EQ(card->surfaceRenders(), rendersBefore) << "a tick rendered the card's surface again";

  // A new size is a new surface, painted to the new edge.
  card->set_size_request(card->get_allocated_width() + 40, -1);
  frames();
  EXPECT_GT(card->surfaceRenders(), rendersBefore);
  auto surface = render(*card);
  EXPECT_TRUE(sameColor(pixel(surface, card->get_allocated_width() - 4, card->get_allocated_height() / 2),
                        app::Theme::instance().scheme().card))
      << "the card's fill reaches its new right edge";
}

}  // namespace
