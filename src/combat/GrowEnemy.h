#pragma once
// The extra behaviour of the growing and shrinking enemies: the body's height follows the share of
// health lost (1 to 10 high), with the health label kept on top and the hit flashes sized to match.

#include <array>
#include <vector>

#include "engine/engine.h"
#include "engine/particles.h"

class TextMesh;

class GrowEnemy final : public Component {
 public:
  enum class GrowType { GrowUp = 0, GrowDown = 1 };
  static constexpr float kMinHeight = 1.0f;
  static constexpr float kMaxHeight = 10.0f;

  /// The body whose local scale y changes.
  Transform* tranBoxBody = nullptr;
  TextMesh* txtHealt = nullptr;
  std::vector<ParticleSystem*> psBehitEFX;
  /// Handles of the flashes' main settings: at most four flashes are sized.
  std::array<ParticleSystem::MainModule*, 4> psMain{};
  MinMaxCurve psCurveDownOld;
  MinMaxCurve psCurveUpOld;
  MinMaxCurve psCurveNew;
  /// Anchored position of the health label: (0, height x 0.5 + 0.1, 0).
  Vector3 vecTxtPos{0.0f};
  Vector3 vecGrowUp{1.0f, 1.0f, 1.0f};
  Vector3 vecGrowDown{1.0f, 10.0f, 1.0f};
  bool bIsNew = true;
  GrowType growType = GrowType::GrowUp;

  void OnEnable() override { ResetScale(); }
  void OnDisable() override { ResetScale(); }

  void ResetScale();
  void GrowUp(float fScaleY);
  void GrowDown(float fScaleY);
  void ResetBehitEfx();

 private:
  void PlaceLabel(float height);
  void SetFlashSize(const MinMaxCurve& sizeY);
};
