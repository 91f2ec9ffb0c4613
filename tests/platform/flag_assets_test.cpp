// The flag images of the language page, drawn as the page draws them.
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/platform/assets.h"
#include "app/platform/localization.h"

namespace app {
namespace {

struct Probe {
  double x;  // fractions of the width and height
  double y;
  std::uint32_t rgb;
};

struct FlagCase {
  std::string locale;
  std::vector<Probe> probes;
};

constexpr int kWidth = 300;
constexpr int kHeight = 200;

// Within a few steps per channel, for anti-aliasing and rounding.
::testing::AssertionResult closeColour(std::uint32_t actual, std::uint32_t expected) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((actual >> shift) & 0xff);
    const int e = static_cast<int>((expected >> shift) & 0xff);
    if (std::abs(a - e) > 8) {
      return ::testing::AssertionFailure()
             << std::hex << "colour #" << actual << ", expected #" << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

void PrintTo(const FlagCase& c, std::ostream* out) {
  *out << c.locale;
}

class FlagAssetTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagAssetTest, HasTheFlagsShapeAndColoursAtTheirPlaces) {
  const auto asset = localeFlagAsset(*Locale::parse(GetParam().locale));
  ASSERT_TRUE(asset.has_value());
  const std::string file = Assets::bundle().path(*asset);
  GError* error = nullptr;
  RsvgHandle* svg = rsvg_handle_new_from_file(file.c_str(), &error);
  ASSERT_NE(svg, nullptr) << file << ": " << (error != nullptr ? error->message : "");

  gdouble width = 0;
  gdouble height = 0;
  ASSERT_TRUE(rsvg_handle_get_intrinsic_size_in_pixels(svg, &width, &height));
  const double ratio = width / height;
  EXPECT_TRUE(std::abs(ratio - 1.5) < 1e-6 || std::abs(ratio - 4.0 / 3.0) < 1e-6) << ratio;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, kWidth, kHeight};
  EXPECT_TRUE(rsvg_handle_render_document(svg, cr, &viewport, &error));
  cairo_surface_flush(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (const Probe& probe : GetParam().probes) {
    const int px = static_cast<int>(probe.x * kWidth);
    const int py = static_cast<int>(probe.y * kHeight);
    const auto pixel = *reinterpret_cast<const std::uint32_t*>(pixels + py * stride + px * 4);
    EXPECT_TRUE(closeColour(pixel & 0xffffff, probe.rgb)) << "at " << px << "," << py;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(svg);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FlagAssetTest,
    ::testing::Values(
        // Red field, large yellow star in the upper hoist.
        FlagCase{"zh-CN", {{0.9, 0.9, 0xEE1C25}, {1.0 / 6, 0.25, 0xFFFF00}}},
        // Red field, white petal above the centre.
        FlagCase{"zh-HK", {{0.1, 0.1, 0xDE2910}, {0.511, 0.208, 0xFFFFFF}}},
        // Blue canton between stars, white second stripe, red bottom stripe.
        FlagCase{"en", {{0.01, 0.01, 0x3C3B6E}, {0.99, 0.12, 0xFFFFFF}, {0.99, 0.99, 0xB22234}}},
        // Red disc on white.
        FlagCase{"ja", {{0.5, 0.5, 0xBC002D}, {0.1, 0.1, 0xFFFFFF}}},
        // Red above and blue below the centre of the circle, white field.
        FlagCase{"ko", {{0.5, 0.325, 0xCD2E3A}, {0.5, 0.675, 0x0047A0}, {0.02, 0.5, 0xFFFFFF}}},
        // Yellow star centred on red.
        FlagCase{"vi", {{0.5, 0.5, 0xFFFF00}, {0.05, 0.05, 0xDA251D}}}),
    [](const auto& info) {
      std::string name = info.param.locale;
      name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
      return name;
    });

}  // namespace
}  // namespace app
