/*
 * Parameterised pixel test of the progress ring. Each case names a progress value and a list of
 * angles, and the test body shows the ring at a fixed size, renders it to a transparent surface
 * and samples one pixel per angle along the middle of the stroke. The sampled colour tells whether
 * the arc or the track was painted there, which fixes the start point, the direction and the
 * clamping of out-of-range values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/components/kit/circular_progress_painter.h"
#include "tests/components/kit/kit_harness.h"

namespace {

using app::CircularProgressPainter;
using app::Color;

const Color kArc = Color::fromArgb(0xFF7154FE);
const Color kTrack = Color::fromArgb(0xFFDDDDE3);
constexpr int kSize = 60;
constexpr double kStroke = 8;

struct RingCase {
  const char* name;
  double progress;
  // Whether the arc covers the ring at these angles, clockwise from the top.
  std::vector<std::pair<double, bool>> arcAt;
};

class RingPainting : public kit_test::KitTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingPainting, PaintsTheArcFromTheTopClockwiseOverTheTrack) {
  auto* ring =
      Gtk::make_managed<CircularProgressPainter>(GetParam().progress, kArc, kTrack, kStroke);
  ring->set_size_request(kSize, kSize);
  // Start alignment keeps the ring from being stretched to the width of the page; the sampling
  // below assumes a 60 × 60 allocation.
  ring->set_halign(Gtk::ALIGN_START);
  ring->set_valign(Gtk::ALIGN_START);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->pack_start(*ring, Gtk::PACK_SHRINK);
  show(*page);

  auto surface = render(*ring);
  // The centre line of the stroke: (60 - 8) / 2 = 26, so samples stay 4 px from both edges of the
  // ring. At 20° the sample is x = floor(30 + 8.89) = 38 and y = floor(30 - 24.43) = 5.
  const double radius = (kSize - kStroke) / 2;
  for (const auto& [degrees, arc] : GetParam().arcAt) {
    const double a = degrees * M_PI / 180;
    const int x = static_cast<int>(std::floor(kSize / 2.0 + radius * std::sin(a)));
    const int y = static_cast<int>(std::floor(kSize / 2.0 - radius * std::cos(a)));
    EXPECT_TRUE(sameColor(pixel(surface, x, y), arc ? kArc : kTrack)) << "at " << degrees << "°";
  }
  EXPECT_EQ(pixel(surface, kSize / 2, kSize / 2).a, 0) << "the middle stays clear";
}

// The angles keep clear of the arc's ends, where smoothing mixes the colours. 0.25 ends at 90°,
// between the samples at 70° and 120°; 0.6 ends at 216°, between 190° and 240°.
INSTANTIATE_TEST_SUITE_P(
    Table, RingPainting,
    ::testing::Values(
        RingCase{"ZeroIsTrackOnly", 0, {{20, false}, {100, false}, {190, false}, {280, false}}},
        RingCase{"NegativeIsTrackOnly", -0.3, {{20, false}, {190, false}, {330, false}}},
        RingCase{
            "Quarter", 0.25, {{20, true}, {70, true}, {120, false}, {190, false}, {280, false}}},
        RingCase{
            "ThreeFifths", 0.6, {{20, true}, {100, true}, {190, true}, {240, false}, {300, false}}},
        RingCase{"BeyondOneIsAFullRing",
                 1.4,
                 {{20, true}, {100, true}, {190, true}, {280, true}, {350, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
