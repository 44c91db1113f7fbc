#include <gtest/gtest.h>

#include <cmath>

#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "effects/ClippedModel.h"
#include "effects/ThisMove.h"
#include "effects/ThisRotate.h"
#include "effects/particleMultipleClear.h"
#include "engine/particles.h"
#include "engine/pool.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace {

constexpr float kDt = 1.0f / 64.0f;

void Frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.Tick(kDt);
}

/// Degrees of a turn about z in [0, 360), read from the local rotation.
float ZAngle(const Transform* t) {
  const Vector3 fwdRight = t->localRotation() * Vector3(1, 0, 0);
  float a = glm::degrees(std::atan2(fwdRight.y, fwdRight.x));
  return a < 0 ? a + 360.0f : a;
}

}  // namespace

TEST(MotionThisRotate, ZTurnsFromZeroTo359Point9AgainAndAgainAfterItsDelay) {
  World w;
  GameObject* g = w.CreateGameObject("Spinner");
  g->SetActive(false);
  auto* r = g->AddComponent<ThisRotate>();
  r->rotateDirection = ThisRotate::RotateDirction::Z;
  r->fRotateSpeedTime = 1.0f;
  g->SetActive(true);
  EXPECT_TRUE(r->bStartRotate);
  EXPECT_EQ(r->vecEnd, Vector3(0, 0, 359.9f));
  Frames(w, 1);  // 1/64 s: still inside the 0.03 s delay
  EXPECT_NEAR(ZAngle(g->transform()), 0.0f, 1e-3f);
  // Half a turn after the delay: 180 degrees (359.9 / 2), the long way, not the short way back.
  Frames(w, 33);  // 34/64 = 0.53125 s = 0.03 + 0.50125
  EXPECT_NEAR(ZAngle(g->transform()), 359.9f * 0.50125f, 0.5f);
  // A quarter into the third turn.
  Frames(w, 32 + 64 + 16 - 1);
  const float t = 145.0f / 64.0f - 0.03f;  // 34 + 111 frames
  EXPECT_NEAR(ZAngle(g->transform()), 359.9f * (t - std::floor(t)), 0.5f);
  // Only the z axis moves.
  const Vector3 up = g->transform()->localRotation() * Vector3(0, 0, 1);
  EXPECT_NEAR(up.z, 1.0f, 1e-4f);

  g->SetActive(false);
  EXPECT_FALSE(r->bStartRotate);
  EXPECT_NEAR(ZAngle(g->transform()), 0.0f, 1e-3f);
  Frames(w, 10);
  EXPECT_NEAR(ZAngle(g->transform()), 0.0f, 1e-3f);  // the animation is gone
}

TEST(MotionThisRotate, AxisChoosesTheEndAngles) {
  struct Case {
    ThisRotate::RotateDirction dir;
    Vector3 end;
  };
  for (const Case c :
       {Case{ThisRotate::RotateDirction::X, {359.9f, 0, 0}}, Case{ThisRotate::RotateDirction::Y, {0, 359.9f, 0}},
        Case{static_cast<ThisRotate::RotateDirction>(7), {0, 0, 359.9f}}}) {
    World w;
    GameObject* g = w.CreateGameObject("g");
    g->SetActive(false);
    auto* r = g->AddComponent<ThisRotate>();
    r->rotateDirection = c.dir;
    g->SetActive(true);
    EXPECT_EQ(r->vecEnd, c.end);
  }
}

TEST(MotionThisMove, SwingsThereAndBackAndRestartsFromTheOrigin) {
  World w;
  GameObject* g = w.CreateGameObject("Swing");
  g->SetActive(false);
  auto* m = g->AddComponent<ThisMove>();
  m->fMoveSpeedTime = 1.0f;
  m->vecEnd = Vector3(0, 64, 0);
  g->SetActive(true);
  EXPECT_TRUE(m->bStartMove);
  m->OnEnable();  // a second activation notice starts nothing new
  Frames(w, 33);  // the first frame starts it; 32 frames = half a leg
  EXPECT_NEAR(g->transform()->localPosition().y, 32.0f, 1.5f);
  Frames(w, 64);  // half way back
  EXPECT_NEAR(g->transform()->localPosition().y, 32.0f, 1.5f);
  Frames(w, 16);
  EXPECT_LT(g->transform()->localPosition().y, 32.0f);  // on the way back, not forth

  g->SetActive(false);  // mid-swing
  EXPECT_EQ(g->transform()->localPosition(), Vector3(0.0f));
  EXPECT_FALSE(m->bStartMove);
  g->SetActive(true);
  Frames(w, 17);
  EXPECT_NEAR(g->transform()->localPosition().y, 16.0f, 1.5f);  // from the origin again
}

namespace {

struct EffectPool : ::testing::Test {
  World w;
  Pool* pool = &Pools::Create(PoolNames::POOL);
  particleMultipleClear* clear = nullptr;

  /// An effect template: `own` puts a particle system on the object itself, else on two children.
  GameObject* Register(const std::string& name, bool own, bool none = false) {
    pool->RegisterTemplate(name, [own, none](World& world) {
      GameObject* g = world.CreateGameObject("fx");
      g->SetActive(false);
      auto setup = [](ParticleSystem* ps, float life) {
        ps->main.loop = false;
        ps->main.duration = 0.1f;
        ps->main.startLifetime = life;
        ps->emission.rateOverTime = 0.0f;
        ps->emission.bursts.push_back({});
      };
      if (!none) {
        if (own) {
          setup(g->AddComponent<ParticleSystem>(), 0.5f);
        } else {
          for (float life : {0.25f, 1.0f})
            setup(world.CreateGameObject("part", g->transform())->AddComponent<ParticleSystem>(), life);
        }
      }
      g->AddComponent<particleMultipleClear>();
      return g;
    });
    return nullptr;
  }
};

}  // namespace

TEST_F(EffectPool, ChildEffectsReturnTheObjectOnTheFirstFrameNoneIsAlive) {
  Register("kids", false);
  GameObject* fx = pool->Spawn("kids");
  auto* c = fx->GetComponent<particleMultipleClear>();
  ASSERT_TRUE(c->lstPs.has_value());
  EXPECT_EQ(c->lstPs->size(), 2u);
  int frames = 0;
  while (pool->IsSpawned(fx) && frames < 200) {
    Frames(w, 1);
    ++frames;
  }
  EXPECT_FALSE(pool->IsSpawned(fx));
  // The longest child lives a second after the burst: it goes back right after that, not earlier.
  EXPECT_GE(frames, 64);
  EXPECT_LE(frames, 64 + 12);

  // Taken out again: the same list, and it goes back again.
  GameObject* again = pool->Spawn("kids");
  EXPECT_EQ(again, fx);
  EXPECT_EQ(c->lstPs->size(), 2u);
  Frames(w, 100);
  EXPECT_FALSE(pool->IsSpawned(fx));
}

TEST_F(EffectPool, OwnEffectOnlyAndTheDelegateObject) {
  Register("own", true);
  GameObject* fx = pool->Spawn("own");
  EXPECT_EQ(fx->GetComponent<particleMultipleClear>()->lstPs->size(), 1u);

  // With objDelObj set, that object goes back instead.
  Register("holder", true, true);
  GameObject* holder = pool->Spawn("holder");
  fx->GetComponent<particleMultipleClear>()->objDelObj = holder;
  Frames(w, 64);
  EXPECT_FALSE(pool->IsSpawned(holder));
}

TEST_F(EffectPool, NoEffectAtAllGoesBackOnItsFirstFrame) {
  Register("empty", false, true);
  GameObject* fx = pool->Spawn("empty");
  EXPECT_TRUE(fx->GetComponent<particleMultipleClear>()->lstPs->empty());
  Frames(w, 1);
  EXPECT_FALSE(pool->IsSpawned(fx));
}

namespace {

struct ClipWorld : ::testing::Test {
  World w;
  UIPanel* panel = nullptr;
  MeshRenderer* model = nullptr;
  ClippedModel* clip = nullptr;

  void Build(int screenW, int screenH, int manualWidth) {
    w.SetScreenSize(screenW, screenH);
    GameObject* root = w.CreateGameObject("UI Root");
    root->SetActive(false);
    root->AddComponent<UIRoot>()->manualWidth = manualWidth;
    GameObject* p = w.CreateGameObject("List", root->transform());
    panel = p->AddComponent<UIPanel>();
    panel->clipping = UIClipping::SoftClip;
    panel->baseClipRegion = {0, 0, 400, 300};
    GameObject* m = w.CreateGameObject("Model", w.CreateGameObject("Holder", p->transform())->transform());
    model = m->AddComponent<MeshRenderer>();
    clip = m->AddComponent<ClippedModel>();
    root->SetActive(true);
  }
};

}  // namespace

TEST_F(ClipWorld, HandsTheClipRectangleToTheMaterialAsScreenFractions) {
  Build(400, 300, 800);  // a virtual screen of 800 x 600
  clip->fOffY = 0.05f;
  Frames(w, 1);
  EXPECT_EQ(clip->_panel, panel);
  EXPECT_FLOAT_EQ(clip->_virtualScreenWidth, 800.0f);
  EXPECT_FLOAT_EQ(clip->_virtualScreenHeight, 600.0f);
  const Material& m = model->material;
  EXPECT_FLOAT_EQ(m.GetFloat("_PanelSizeX"), 0.5f);
  EXPECT_FLOAT_EQ(m.GetFloat("_PanelSizeY"), 0.5f);
  const Vector4 o = m.GetVector("_PanelOffsetAndSharpness");
  EXPECT_FLOAT_EQ(o.x, 0.25f);
  EXPECT_FLOAT_EQ(o.y, 0.25f + 0.05f);
  EXPECT_FLOAT_EQ(o.z, 1000.0f);  // hard edges
  EXPECT_FLOAT_EQ(o.w, 1000.0f);

  // Soft edges and a scrolled, moved window follow on the next frame.
  panel->clipSoftness = {20, 30};
  panel->clipOffset = {100, -50};
  Frames(w, 1);
  const Vector4 s = m.GetVector("_PanelOffsetAndSharpness");
  EXPECT_FLOAT_EQ(s.x, (400.0f + 100.0f - 200.0f) / 800.0f);
  EXPECT_FLOAT_EQ(s.y, 0.05f + (-50.0f + 300.0f - 150.0f) / 600.0f);
  EXPECT_FLOAT_EQ(s.z, 400.0f / 20.0f);
  EXPECT_FLOAT_EQ(s.w, 300.0f / 30.0f);
}

TEST_F(ClipWorld, PanelWithoutClippingLeavesTheMaterialAlone) {
  Build(1080, 1920, 1080);
  panel->clipping = UIClipping::None;
  model->material.SetFloat("_PanelSizeX", 7.0f);
  Frames(w, 3);
  EXPECT_FLOAT_EQ(model->material.GetFloat("_PanelSizeX"), 7.0f);
  EXPECT_FALSE(model->material.HasProperty("_PanelOffsetAndSharpness"));
}
