#pragma once
// Frames the play field between the screen strips that the UI keeps for itself: the advert banner
// and the top bar along the top edge, a small margin along the other edges. The camera keeps the
// position and rotation the shell gives it for the screen's shape; only its lens changes: the field
// of view sets how much is seen and the lens shift moves the picture, so every slot, base and lane
// lies in the free part of the screen on any portrait shape.

#include <vector>

#include "engine/engine.h"

class Camera;

class CameraFit final : public Component {
 public:
  /// The field as the camera sees it: tangents of the view angles (camera x / depth, y / depth).
  struct Extent {
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
  };
  /// Free part of the screen, in virtual canvas units of a `canvasWidth`-wide canvas.
  struct Margins {
    float top = 0.0f;  // banner + top bar + gap
    float bottom = 0.0f;
    float side = 0.0f;
  };
  struct Lens {
    float fieldOfView = 50.0f;  // vertical, degrees
    Vector2 shift{0.0f};        // fractions of the screen, as Camera::lensShift
  };

  /// Objects whose meshes make up the field (searched with their children).
  std::vector<Transform*> tranFieldRoots;
  Margins margins;
  float canvasWidth = 1080.0f;
  /// The field of view never leaves this range, degrees.
  float minFieldOfView = 20.0f;
  float maxFieldOfView = 80.0f;

  void Start() override;
  /// Refits when the screen's size or the camera's position changed.
  void LateUpdate() override;
  /// Fits the main camera now.
  void Apply();

  /// The lens that puts `e` as large as it fits into the free part of a w x h pixel screen, centred in it.
  static Lens Solve(const Extent& e, int w, int h, const Margins& m, float canvasWidth, float minFov, float maxFov);
  /// The extent of the meshes under `roots` seen from `cam`'s pose (points behind the camera are skipped).
  static Extent Measure(const Camera& cam, const std::vector<Transform*>& roots);

 private:
  int fittedW_ = 0, fittedH_ = 0;
  Vector3 fittedPos_{0.0f};
  bool fitted_ = false;
};
