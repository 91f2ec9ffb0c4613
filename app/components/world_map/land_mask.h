#pragma once
// Land or sea for every half-degree cell of the world: 720 columns from 180° W
// eastwards by 360 rows from 90° N southwards. The data (GSHHG 2.3.7 full
// shoreline, LGPL-3+, lakes as water) travels in the library's resources as
// 64,800 hexadecimal digits, four cells each, most significant bit first.
#include <string_view>
#include <vector>

namespace app {

class LandMask {
 public:
  static constexpr int kColumns = 720;
  static constexpr int kRows = 360;
  static constexpr double kCellDegrees = 0.5;

  // The world's mask, expanded from the resources on first use.
  static const LandMask& world();

  // Expands the hexadecimal text (white space around it allowed). Throws
  // std::invalid_argument for a text of the wrong length or with other
  // characters.
  static LandMask _parseHex(std::string_view hex);

  // False for cells outside the grid.
  bool isLand(int row, int column) const;
  // The cell holding a point; longitudes wrap, latitudes beyond the poles
  // are no cell (sea).
  bool isLandAt(double latitude, double longitude) const;

 private:
  explicit LandMask(std::vector<bool> cells) : _gridBits(std::move(cells)) {}

  std::vector<bool> _gridBits;
};

}  // namespace app
