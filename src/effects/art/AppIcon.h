#pragma once
// The application's icon, painted in code from the game's own art: a tower of the gold tier standing
// on a lane, on the sky of the play field, in a rounded square. Flat-shaded like the game, drawn by a
// small software rasteriser (with 4x4 supersampling), so it needs no display.

#include <cstdint>
#include <vector>

struct AppIcon {
  /// size x size straight-alpha RGBA pixels, row 0 at the top; transparent outside the rounded square.
  static std::vector<uint8_t> Render(int size);
  /// The tower level shown.
  static constexpr int kLevel = 30;
};
