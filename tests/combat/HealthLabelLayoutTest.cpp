// Health labels: at least 12 px digits on a 540-wide screen (about 1.8 mm on a phone), a dark rim,
// and never two overlapping, with all eight lanes full of the longest figures. Checked against the
// labels' own drawing state (size, offset, text) projected independently of the layout's bookkeeping.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "combat/HealthLabelLayout.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/FontAtlas.h"
#include "engine/pool.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "support/PhoneScreens.h"
#include "support/PlayWorld.h"
#include "support/ParamNames.h"

namespace {

using testsupport::PhoneScreen;

/// Height of the digit 8 as a fraction of the em box, from the font's own coverage.
float DigitFraction() {
  std::vector<uint8_t> cov;
  int w = 0, h = 0, base = 0;
  FontAtlas::Shared().RasterizeLine("8", 200.0f, FontStyle::Bold, cov, w, h, base);
  int rows = 0;
  for (int y = 0; y < h; ++y) {
    bool ink = false;
    for (int x = 0; x < w; ++x) ink = ink || cov[static_cast<size_t>(y * w + x)] >= 128;
    rows += ink ? 1 : 0;
  }
  return static_cast<float>(rows) / 200.0f;
}

struct Drawn {
  float emPx;
  float x0, y0, x1, y1;
};

/// Where a label is drawn, from its characterSize, offset and text (one line).
Drawn DrawnRect(const Camera& cam, const TextMesh& t) {
  const Vector3 s = cam.WorldToScreenPoint(t.transform->position());
  const float tanHalf = std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f);
  const float pxPerWorld = static_cast<float>(cam.pixelHeight()) / (2.0f * s.z * tanHalf);
  const float em = t.characterSize * t.transform->lossyScale().y * pxPerWorld;
  EXPECT_FALSE(t.spaceBreaksLine) << "a figure and its unit stay on one line";
  const Vector2 box = FontAtlas::Shared().Measure(t.text, em, t.fontStyle, t.lineSpacing);
  const float x = s.x + t.offset.x * em, y = s.y + t.offset.y * em;
  return {em, x - box.x * 0.5f, y, x + box.x * 0.5f, y + box.y};
}

struct LabelCase {
  PhoneScreen screen;
  int64_t health;
};

class HealthLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(HealthLabels, FullLanesOfTheLongestFiguresNeverOverlapAndStayReadable) {
  const LabelCase c = GetParam();
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, c.screen);
  Pool* pool = PoolsManager::POOL_OBJS;
  ASSERT_NE(pool, nullptr);
  PlayDatas* play = PlayDatas::_instance;
  ASSERT_NE(play, nullptr);
  const float laneX[8] = {-7, -5, -3, -1, 1, 3, 5, 7};
  // Eight lanes side by side, each as full as a lane gets (8 enemies 6.5 apart from the end of the lane).
  for (int lane = 0; lane < 8; ++lane)
    for (int k = 0; k < 8; ++k) {
      GameObject* g = pool->Spawn(PoolNames::Enemy, Vector3(laneX[lane], 0.0f, 12.5f + 6.5f * static_cast<float>(k)),
                                  Quat::Identity());
      Enemy* e = g->GetComponent<Enemy>();
      e->SetEnemy(0.0f, c.health, lane);
      play->lstTranLine[static_cast<size_t>(lane)].push_back(g);
    }
  HealthLabelLayout* layout = pw.world().Find("HealthLabels")->GetComponent<HealthLabelLayout>();
  ASSERT_NE(layout, nullptr);
  layout->Layout();
  const Camera& cam = *pw.camera();
  const std::string what = testsupport::Name(c.screen) + " " + PlayDatas::MinifyLong(c.health);

  std::vector<Drawn> drawn;
  int shown = 0;
  for (const auto& lane : play->lstTranLine)
    for (size_t k = 0; k < lane.size(); ++k) {
      const TextMesh* t = lane[k]->GetComponent<Enemy>()->txtHealt;
      ASSERT_EQ(t->text, PlayDatas::MinifyLong(c.health)) << "the text stays the figure";
      if (!t->isActiveAndEnabled()) {
        EXPECT_GT(k, 0u) << what << ": the front enemy of every lane keeps its label (lane "
                         << (&lane - &play->lstTranLine[0]) << ")";
        continue;
      }
      ++shown;
      const Drawn d = DrawnRect(cam, *t);
      EXPECT_GE(d.emPx * DigitFraction(), 12.0f * static_cast<float>(c.screen.w) / 540.0f - 0.5f) << what;
      EXPECT_GE(t->outlineWidth, 0.1f) << "a dark rim for the cream lanes";
      EXPECT_LT(t->outlineColor.r + t->outlineColor.g + t->outlineColor.b, 0.6f);
      EXPECT_GE(d.x0, 0.0f) << what;
      EXPECT_LE(d.x1, static_cast<float>(c.screen.w)) << what;
      drawn.push_back(d);
    }
  EXPECT_GE(shown, 8) << what;
  // Apart by a visible gap (at least 6 px on a 540-wide screen) across or up and down, never touching.
  const float gap = 6.0f * static_cast<float>(c.screen.w) / 540.0f;
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const Drawn& a = drawn[i];
      const Drawn& b = drawn[j];
      const float apartX = std::max(b.x0 - a.x1, a.x0 - b.x1), apartY = std::max(b.y0 - a.y1, a.y0 - b.y1);
      EXPECT_GE(std::max(apartX, apartY), gap - 0.01f) << what << ": labels " << i << " and " << j;
    }
  EXPECT_EQ(layout->hiddenCount() + shown, 64);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, HealthLabels,
    ::testing::Values(LabelCase{{540, 960}, 12}, LabelCase{{540, 960}, 1500}, LabelCase{{540, 960}, 888900000000000},
                      LabelCase{{540, 960}, 61200000000}, LabelCase{{1080, 1920}, 888900000000000},
                      LabelCase{{1080, 2400}, 888900000000000}, LabelCase{{1080, 2400}, 128700000000}),
    testsupport::NamedBy([](const LabelCase& c) {
      return std::to_string(c.screen.w) + "x" + std::to_string(c.screen.h) + " health " + std::to_string(c.health);
    }));

}  // namespace
