#pragma once
// Keeps the enemies' health labels legible and apart. Every frame, for each living enemy, front
// enemies first:
// - the label is sized to a fixed height on the screen (`fEmSize` canvas units for its em box,
//   whatever the enemy's distance), keeps a figure and its unit on one line ("61.2 B") and has a dark rim;
// - it takes the first free place of `nRows` heights above the enemy (row 0 right above it, each
//   further row one label higher), so neighbouring lanes alternate instead of running together, and
//   stays at least `fGap` from every other label both across and up and down, so that two figures
//   never read as one;
// - a label that finds no free place below the top strip (`fTopReserved`) is hidden for that frame: the enemies nearest the player keep
//   theirs, and no two labels ever overlap.
// Nothing is laid out while nobody sees the frame (headless runs).

#include <string_view>
#include <vector>

#include "engine/engine.h"

class Camera;
class TextMesh;

class HealthLabelLayout final : public Component {
 public:
  /// Em box of a label in canvas units (1080-wide canvas).
  float fEmSize = 42.0f;
  float fCanvasWidth = 1080.0f;
  /// Free space kept between two labels, canvas units.
  float fGap = 4.0f;
  int nRows = 2;
  /// Strip along the top edge that labels keep out of (the banner and the top bar), canvas units.
  float fTopReserved = 0.0f;
  /// Rim around the glyphs, fraction of the em box.
  float fOutline = 0.12f;
  Color colOutline{0.08f, 0.06f, 0.1f, 0.95f};

  /// A placed label's rectangle on the screen, pixels, origin bottom left.
  struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  };

  void LateUpdate() override;
  /// Lays the labels out now, seen from `cam` (the main camera when null).
  void Layout(const Camera* cam = nullptr);

  /// Size in pixels of a label's one line of text at em box `emPx`.
  static Vector2 BoxPx(std::string_view text, float emPx);
  /// Pixels of the em box on a screen `screenWidth` pixels wide.
  float EmPx(int screenWidth) const { return fEmSize * static_cast<float>(screenWidth) / fCanvasWidth; }

  /// Labels shown after the last layout and their rectangles (same order).
  const std::vector<TextMesh*>& shown() const { return shown_; }
  const std::vector<Rect>& rects() const { return rects_; }
  int hiddenCount() const { return hidden_; }

 private:
  struct Entry {
    TextMesh* label;
    float z, x;
  };
  std::vector<Entry> entries_;
  std::vector<TextMesh*> shown_;
  std::vector<Rect> rects_;
  int hidden_ = 0;
};
