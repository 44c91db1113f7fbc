/*
 * Starts tweens on the objects of a small world, ticks that world a counted number of frames and
 * compares the outcome with values worked out by hand. Tweens live in the current world and move
 * only when it ticks, so what a test sees depends on the frames run between its checks. Handles
 * are also tested after their tween has ended, when its record may already serve another one. The
 * last tests watch the number of records, which must stop growing once enough exist.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/engine.h"
#include "engine/tween.h"

namespace {

constexpr float kDt = 1.0f / 64.0f;  // exact in binary, so frame counts are exact

void Frames(World& w, int n, float dt = kDt) {
  for (int i = 0; i < n; ++i) w.Tick(dt);
}
// Rounds to the nearest whole frame: 1 s is 64 frames and 0.125 s is 8. A time that is no multiple
// of 1/64 s would be run only approximately.
void Seconds(World& w, float s) { Frames(w, static_cast<int>(s / kDt + 0.5f)); }

void ExpectVec(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

float AngleBetween(const Quaternion& a, const Quaternion& b) {
  // A quaternion and its negative stand for the same rotation, hence the absolute value. The cap
  // at 1 matters because rounding can push the dot product of equal rotations slightly higher, and
  // acos would then return NaN.
  float d = std::min(1.0f, std::fabs(glm::dot(a, b)));
  return glm::degrees(2.0f * std::acos(d));
}

// Members are initialised in the order they are declared, so the world has to stay above the
// object made in it and the object above its transform.
struct TweenFixture : ::testing::Test {
  World w;
  GameObject* go = w.CreateGameObject("cube");
  Transform* t = go->transform();
};

}  // namespace

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so it covers the eases whose values lie from Linear to InOutBounce.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f, 1e-5f);
  }
}

TEST(Ease, CharacteristicMidpoints) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // The values follow from the curves: OutQuad at 0.5 is 1 - 0.5² = 0.75, InOutQuad at 0.25 is 2 ·
  // 0.25² = 0.125 and OutCubic at 0.5 is 1 - 0.5³ = 0.875.
  const std::array<Case, 7> cases{{
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f},
  }};
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4f) << static_cast<int>(c.ease);
  // Back eases overshoot: beyond the end before settling, below the start before leaving.
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
}

TEST_F(TweenFixture, MoveFollowsTheDefaultEaseAndCompletesOnce) {
  int completes = 0;
  Tween tw = DOMove(t, Vector3(8, 0, 0), 1.0f).OnComplete([&] { ++completes; });
  Seconds(w, 0.5f);
  ExpectVec(t->position(), Vector3(8 * 0.75f, 0, 0));  // OutQuad at half time
  EXPECT_TRUE(tw.IsActive());
  Seconds(w, 0.5f);
  ExpectVec(t->position(), Vector3(8, 0, 0));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(tw.IsActive());
  // Runs on past the end to show that the completion callback is not called a second time.
  Seconds(w, 1.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenFixture, AxisTweensLeaveTheOtherAxesToOthers) {
  t->SetPosition(Vector3(1, 2, 50));
  DOMoveZ(t, 10.0f, 1.0f).SetEase(Ease::Linear);
  Seconds(w, 0.25f);
  // Writes x and keeps the z the tween has reached, 40 at this point. A tween that wrote the whole
  // vector would put x back to 1 in the next frame; halfway from 50 to 10 only z may have changed,
  // to 30.
  t->SetPosition(Vector3(5, 2, t->position().z));  // someone else moves x meanwhile
  Seconds(w, 0.25f);
  ExpectVec(t->position(), Vector3(5, 2, 30));
}

TEST_F(TweenFixture, YoyoTwoLoopsGoesOutAndBackThenCompletes) {
  t->SetLocalPosition(Vector3(1, 0, 0));
  int steps = 0, completes = 0;
  // The duration counts for one loop, so two loops of 0.3 s take 0.6 s. After 10 frames x is about
  // 1.26 on the way out, after 20 frames about 1.479 on the way back.
  DOLocalMoveX(t, 1.5f, 0.3f)
      .SetLoops(2, LoopType::Yoyo)
      .SetEase(Ease::Linear)
      .OnStepComplete([&] { ++steps; })
      .OnComplete([&] { ++completes; });
  Frames(w, 10);  // 0.15625 s: going out
  EXPECT_NEAR(t->localPosition().x, 1.0f + 0.5f * (0.15625f / 0.3f), 1e-3f);
  Frames(w, 10);  // 0.3125 s: coming back
  EXPECT_NEAR(t->localPosition().x, 1.5f - 0.5f * (0.0125f / 0.3f), 1e-3f);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(completes, 0);
  Frames(w, 19);  // 0.609 s: done, back at the start
  EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-5f);
  // The end of the last loop counts as a step as well, so two loops give two steps but one
  // completion.
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenFixture, RestartLoopsOfALiteralRotationSpinForever) {
  // FastBeyond360 takes the angle literally, so the object turns through nearly the whole circle.
  // The short way to 359.9 degrees would be a turn of 0.1 degrees backwards.
  DOLocalRotate(t, Vector3(0, 0, 359.9f), 1.0f, RotateMode::FastBeyond360)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Restart);
  Seconds(w, 0.5f);
  // Halfway through one turn: beyond what a shortest-way rotation to 359.9 would ever reach.
  EXPECT_LT(AngleBetween(t->localRotation(), Quat::Euler(0, 0, 179.95f)), 0.1f);
  Seconds(w, 0.75f);  // 1.25 s: a quarter into the second turn
  // A quarter of 359.9 is 89.975. The restart begins again at the starting angle, and with -1
  // loops the tween never finishes by itself, so it still counts as active.
  EXPECT_LT(AngleBetween(t->localRotation(), Quat::Euler(0, 0, 89.975f)), 0.1f);
  EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenFixture, FastRotationTakesTheShortWay) {
  // From 0 the short way to 350 degrees is 10 degrees backwards, which puts the halfway point at
  // -5 and not at 175.
  DOLocalRotate(t, Vector3(0, 0, 350.0f), 1.0f).SetEase(Ease::Linear);
  Seconds(w, 0.5f);
  EXPECT_LT(AngleBetween(t->localRotation(), Quat::Euler(0, 0, -5.0f)), 0.1f);
}

TEST_F(TweenFixture, DelayWaitsThenStartsFromWhereTheObjectIsThen) {
  DOMove(t, Vector3(10, 0, 0), 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Seconds(w, 0.25f);
  ExpectVec(t->position(), Vector3(0, 0, 0));
  t->SetPosition(Vector3(6, 0, 0));  // moved during the delay: the tween starts from here
  // The first 0.25 s use up the rest of the delay and the other 0.5 s are half the move: from 6 to
  // 10 that gives 8. Had the start been read when the tween was created, x would be 5.
  Seconds(w, 0.25f + 0.5f);
  ExpectVec(t->position(), Vector3(8, 0, 0));
}

TEST_F(TweenFixture, SpeedBasedMoveTakesDistanceOverSpeed) {
  t->SetPosition(Vector3(0, 0, 50));
  // With SetSpeedBased the third argument is a speed and no longer a time: 40 units from z = 50 to
  // z = 10 at 4 units per second take 10 s.
  Tween tw = DOMoveZ(t, 10.0f, 4.0f).SetSpeedBased().SetEase(Ease::Linear);
  Seconds(w, 1.0f);
  EXPECT_NEAR(t->position().z, 46.0f, 1e-3f);
  EXPECT_NEAR(tw.Duration(), 10.0f, 1e-4f);
  Seconds(w, 9.0f);
  EXPECT_NEAR(t->position().z, 10.0f, 1e-4f);
  EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenFixture, LookAtTurnsToFaceThePoint) {
  int done = 0;
  // The object first looks along +z and the point lies along +x, so the turn is 90 degrees. Six
  // frames of the 0.2 s bring it to about 42.2 degrees; thirteen frames make 0.203 s and finish
  // it.
  DOLookAt(t, Vector3(10, 0, 0), 0.2f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  Frames(w, 6);  // 0.09375 of 0.2 s
  EXPECT_NEAR(AngleBetween(t->rotation(), Quat::Identity()), 90.0f * 0.09375f / 0.2f, 0.1f);
  Frames(w, 7);
  ExpectVec(t->forward(), Vector3(1, 0, 0));
  EXPECT_EQ(done, 1);
}

TEST_F(TweenFixture, PathRunsAtConstantSpeedThroughItsPoints) {
  const std::array<Vector3, 2> pts{Vector3(10, 0, 0), Vector3(10, 0, 10)};
  int done = 0;
  // The path begins at the object's own position, here the origin, and not at the first listed
  // point. Its two legs of 10 units make 20 units, which take 1 s at this speed. After 0.75 s it
  // has covered 15 units, 5 of them past the corner.
  Tween tw = DOPath(t, pts, 20.0f).SetSpeedBased().SetEase(Ease::Linear).OnComplete([&] { ++done; });
  Seconds(w, 0.25f);
  ExpectVec(t->position(), Vector3(5, 0, 0));
  EXPECT_NEAR(tw.Duration(), 1.0f, 1e-5f);
  Seconds(w, 0.5f);
  ExpectVec(t->position(), Vector3(10, 0, 5));
  Seconds(w, 0.25f);
  ExpectVec(t->position(), Vector3(10, 0, 10));
  EXPECT_EQ(done, 1);
}

TEST_F(TweenFixture, PathFindsItsSegmentWhicheverWayAndHowFarItMovesInAFrame) {
  // 30 units: along x, a point repeated (a segment of no length), along z, back along x.
  const std::array<Vector3, 4> pts{Vector3(10, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)};
  DOPath(t, pts, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  // Forwards, then backwards over the same points (Yoyo), in steps of a quarter or three.
  const struct {
    float after;  // seconds since the previous row
    Vector3 at;
  } rows[] = {{0.25f, {7.5f, 0, 0}}, {0.25f, {10, 0, 5}}, {0.25f, {7.5f, 0, 10}},
              {0.5f, {7.5f, 0, 10}}, {0.25f, {10, 0, 5}}, {0.25f, {7.5f, 0, 0}}};
  for (const auto& r : rows) {
    Seconds(w, r.after);
    ExpectVec(t->position(), r.at);
  }
  // A second path in one big jump per frame, over several segments at once, then back to the start.
  GameObject* other = w.CreateGameObject("other");
  const std::array<Vector3, 6> zig{Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0),
                                   Vector3(4, 0, 0), Vector3(5, 0, 0), Vector3(6, 0, 0)};
  DOPath(other->transform(), zig, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  // Sets the cap on a single step to one second, so that a tick of 0.5 s counts in full.
  w.SetMaximumDeltaTime(1.0f);
  const float jumps[] = {0.5f, 0.25f, 0.5f, 0.25f, 0.5f};
  // The running times are 0.5, 0.75, 1.25, 1.5 and 2 s. Over 6 units per second-long loop that
  // gives 3 and 4.5 going out, 4.5 and 3 coming back, and 0 at the end.
  const float xs[] = {3.0f, 4.5f, 4.5f, 3.0f, 0.0f};
  for (int i = 0; i < 5; ++i) {
    w.Tick(jumps[i]);
    ExpectVec(other->transform()->position(), Vector3(xs[i], 0, 0));
  }
}

TEST_F(TweenFixture, KillWithoutCompletionStopsWhereItIs) {
  int done = 0;
  Tween tw = DOScale(t, 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  Seconds(w, 0.5f);
  tw.Kill();
  Seconds(w, 1.0f);
  // Halfway from scale 1 to scale 3 is 2. The kill keeps that value and does not call the
  // completion.
  ExpectVec(t->localScale(), Vector3(2.0f));
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenFixture, KillWithCompletionJumpsToTheEndAndCallsBack) {
  int done = 0;
  // Two yoyo cycles end where they began.
  Tween a = DOLocalMoveX(t, 4.0f, 1.0f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
  GameObject* other = w.CreateGameObject("other");
  Tween b = DOScaleY(other->transform(), 5.0f, 1.0f).OnComplete([&] { ++done; });
  Seconds(w, 0.25f);
  // Completing means going to the state after the last loop, not to the target value: the two yoyo
  // loops leave x at 0, while the single run of b ends on 5.
  a.Kill(true);
  b.Kill(true);
  EXPECT_NEAR(t->localPosition().x, 0.0f, 1e-5f);
  EXPECT_NEAR(other->transform()->localScale().y, 5.0f, 1e-5f);
  EXPECT_EQ(done, 2);
  a.Kill(true);  // already dead: nothing more
  EXPECT_EQ(done, 2);
}

TEST_F(TweenFixture, KillByTargetEndsOnlyThatTargetsTweens) {
  GameObject* other = w.CreateGameObject("other");
  Tween a = DOMove(t, Vector3(1, 0, 0), 1.0f);
  Tween b = DOScale(t, 2.0f, 1.0f);
  Tween c = DOMove(other->transform(), Vector3(1, 0, 0), 1.0f);
  // Kill returns how many tweens it ended, here the move and the scale on this transform.
  EXPECT_EQ(Tweens::Kill(t), 2);
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
  EXPECT_TRUE(c.IsActive());
  EXPECT_FALSE(Tweens::IsTweening(t));
  EXPECT_TRUE(Tweens::IsTweening(other->transform()));
}

TEST_F(TweenFixture, DeadHandlesNeverReachALaterTween) {
  Tween none;
  EXPECT_FALSE(none.IsActive());
  none.SetEase(Ease::Linear).SetLoops(3).Kill(true);  // all no-ops

  Tween old = DOMove(t, Vector3(1, 0, 0), 0.1f);
  Seconds(w, 0.25f);
  ASSERT_FALSE(old.IsActive());
  // The finished tween's record is reused by the next one; the old handle must not touch it.
  Tween fresh = DOMove(t, Vector3(0, 0, 4), 1.0f).SetEase(Ease::Linear);
  // Both handles hold the same index, so the index alone cannot tell them apart; the old one must
  // be recognised as stale by something more.
  EXPECT_EQ(fresh.index(), old.index());
  old.Kill();
  // A scale of 0 would freeze the new tween, so z reaching 2 after half a second shows that the
  // stale setter did nothing.
  old.SetTimeScale(0.0f);
  EXPECT_TRUE(fresh.IsActive());
  Seconds(w, 0.5f);
  EXPECT_NEAR(t->position().z, 2.0f, 1e-3f);
}

TEST_F(TweenFixture, HandlesFromAnotherWorldAreDead) {
  Tween here = DOMove(t, Vector3(1, 0, 0), 1.0f);
  {
    World other;  // becomes current
    EXPECT_FALSE(here.IsActive());
    GameObject* g = other.CreateGameObject("g");
    Tween there = DOMove(g->transform(), Vector3(1, 0, 0), 1.0f);
    EXPECT_TRUE(there.IsActive());
  }
  // Destroying the inner world makes the outer one current again, and the handle works as before.
  EXPECT_TRUE(here.IsActive());
}

TEST_F(TweenFixture, TimeScalesMultiplyAndUnscaledIgnoresTheWorld) {
  GameObject* b = w.CreateGameObject("b");
  GameObject* c = w.CreateGameObject("c");
  DOMoveX(t, 8.0f, 1.0f).SetEase(Ease::Linear).SetTimeScale(0.5f);
  DOMoveX(b->transform(), 8.0f, 1.0f).SetEase(Ease::Linear);
  DOMoveX(c->transform(), 8.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  w.SetTimeScale(0.5f);
  // The own scale and the world's multiply: t advances 0.5 · 0.5 · 0.5 = 0.125 s and reaches x =
  // 1. The second object follows the world alone and reaches 2; the third ignores it and reaches
  // 4.
  Frames(w, 32);  // 0.5 s real, 0.25 s scaled
  EXPECT_NEAR(t->position().x, 8.0f * 0.125f, 1e-3f);
  EXPECT_NEAR(b->transform()->position().x, 8.0f * 0.25f, 1e-3f);
  EXPECT_NEAR(c->transform()->position().x, 8.0f * 0.5f, 1e-3f);
}

TEST_F(TweenFixture, TimeScaleCanBeChangedWhilePlaying) {
  t->SetPosition(Vector3(0, 0, 20));
  Tween walk;
  float scale = 1.0f;
  // The callback captures the handle by reference, so walk must be declared before the chain and
  // outlive the tween. It reads scale anew in each update.
  walk = DOMoveZ(t, 10.0f, 4.0f).SetSpeedBased().SetEase(Ease::Linear).OnUpdate([&] { walk.SetTimeScale(scale); });
  Seconds(w, 1.0f);
  EXPECT_NEAR(t->position().z, 16.0f, 1e-3f);
  scale = 0.25f;
  Frames(w, 1);  // the new scale applies from the next frame
  float z = t->position().z;
  Seconds(w, 1.0f);
  // At a quarter of 4 units per second the object covers 1 unit in a second.
  EXPECT_NEAR(t->position().z, z - 1.0f, 1e-3f);
}

TEST_F(TweenFixture, PauseHoldsAndPlayResumes) {
  Tween tw = DOMoveX(t, 4.0f, 1.0f).SetEase(Ease::Linear);
  Seconds(w, 0.25f);
  tw.Pause();
  // A paused tween stays active and keeps its record; only its time stands still. The half second
  // spent paused adds nothing, so x goes from 1 to 2 in the quarter second after Play.
  EXPECT_FALSE(tw.IsPlaying());
  EXPECT_TRUE(tw.IsActive());
  Seconds(w, 0.5f);
  EXPECT_NEAR(t->position().x, 1.0f, 1e-3f);
  tw.Play();
  Seconds(w, 0.25f);
  EXPECT_NEAR(t->position().x, 2.0f, 1e-3f);
}

TEST_F(TweenFixture, CallbacksMayStartAndKillTweens) {
  // Completion starts the next stage on the same transform, like a two-stage animation.
  int stage2Done = 0;
  DOScale(t, 0.5f, 0.25f).OnComplete([&] {
    DOScale(t, 2.0f, 0.25f).SetEase(Ease::OutBack).OnComplete([&] { ++stage2Done; });
  });
  // An update callback that kills its own tween after it passes x = 1.
  GameObject* other = w.CreateGameObject("other");
  Tween self;
  self = DOMoveX(other->transform(), 4.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
    // x grows by 0.0625 a frame. After 16 frames it is exactly 1, which is not yet past the limit,
    // so the kill comes at 1.0625, below the 1.1 checked later.
    if (other->transform()->position().x > 1.0f) self.Kill();
  });
  // A completion that kills every tween of the target, including a sibling still running.
  GameObject* third = w.CreateGameObject("third");
  Tween sibling = DOScale(third->transform(), 3.0f, 5.0f);
  // The kill runs while this tween is completing, so it meets one tween that is just ending and
  // the sibling, which has almost 5 s left.
  DOMoveX(third->transform(), 1.0f, 0.1f).OnComplete([&] { Tweens::Kill(third->transform()); });

  Seconds(w, 1.0f);
  EXPECT_EQ(stage2Done, 1);
  ExpectVec(t->localScale(), Vector3(2.0f), 1e-4f);
  EXPECT_FALSE(self.IsActive());
  EXPECT_LT(other->transform()->position().x, 1.1f);
  EXPECT_FALSE(sibling.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenFixture, DestroyingTheTargetKillsItsTweens) {
  int done = 0;
  Tween tw = DOMove(t, Vector3(5, 0, 0), 1.0f).OnComplete([&] { ++done; });
  Tween onChild = DOScale(w.CreateGameObject("child", t)->transform(), 2.0f, 1.0f);
  w.Destroy(go);
  // The handles are dead as soon as Destroy returns, before another frame has run. The child goes
  // down with its parent and so does its tween.
  EXPECT_FALSE(tw.IsActive());
  EXPECT_FALSE(onChild.IsActive());
  Seconds(w, 2.0f);  // must not touch the freed transforms
  EXPECT_EQ(done, 0);
}

TEST_F(TweenFixture, FloatTweensFadeThroughGetterAndSetter) {
  float volume = 1.0f;
  int token = 0;
  // The address of token serves only as a key by which Kill finds the tween; the value itself is
  // changed through the getter and the setter.
  Tween tw = Tweens::To([&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 2.0f, &token).SetEase(Ease::Linear);
  Seconds(w, 1.0f);
  EXPECT_NEAR(volume, 0.5f, 1e-3f);
  EXPECT_EQ(Tweens::Kill(&token), 1);
  Seconds(w, 1.0f);
  EXPECT_NEAR(volume, 0.5f, 1e-3f);
  EXPECT_FALSE(tw.IsActive());
}

TEST(TweenRecords, EveryWayATweenEndsGivesItsRecordBack) {
  // An empty component whose address is the target of the second tween, so the rounds also cover
  // tweens tied to a component instead of a transform.
  struct Ender : Component {};
  // Each way ends both tweens of the round's object; it says whether it took the object down too.
  const struct {
    const char* how;
    // The lambdas in the table capture nothing, which lets them convert to plain function
    // pointers; the world, object and handle come in as arguments.
    bool (*end)(World&, GameObject*, Tween&);
  } ways[] = {
      {"finishing",
       [](World& w, GameObject*, Tween&) {
         Frames(w, 8);
         return false;
       }},
      {"its handle",
       [](World&, GameObject*, Tween& h) {
         h.Kill();
         return false;
       }},
      {"its handle, completing",
       [](World&, GameObject*, Tween& h) {
         h.Kill(true);
         return false;
       }},
      {"its target",
       [](World&, GameObject* g, Tween&) {
         Tweens::Kill(g->transform());
         return false;
       }},
      {"every tween",
       [](World&, GameObject*, Tween&) {
         Tweens::KillAll();
         return false;
       }},
      {"its object and component",
       [](World& w, GameObject* g, Tween&) {
         w.Destroy(g);
         // Returning true keeps the round from destroying the same object twice.
         return true;
       }},
      {"inside a frame",
       [](World& w, GameObject* g, Tween&) {
         // Kills the tweens of the transform, itself included, from within its own update, while
         // the system is still working through the frame.
         DOMoveY(g->transform(), 1.0f, 1.0f).OnUpdate([g] { Tweens::Kill(g->transform()); });
         Frames(w, 1);
         return false;
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    World w;
    auto round = [&] {
      GameObject* g = w.CreateGameObject("g");
      Ender* c = g->AddComponent<Ender>();
      Tween h = DOMoveX(g->transform(), 1.0f, 4.0f / 64.0f);
      Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 4.0f / 64.0f, c);
      const bool gone = way.end(w, g, h);
      Frames(w, 1);
      if (!gone) w.Destroy(g);
      // Eight frames are twice the length of the round's 4-frame tweens, so nothing is left
      // running when the next round starts, even where only the move was stopped by hand.
      Frames(w, 8);
    };
    for (int i = 0; i < 3; ++i) round();
    // Three rounds bring the store to its working size. A record lost per round would have to be
    // replaced by a new one, and over 20 more rounds the capacity would grow.
    const size_t warm = w.GetSystem<TweenSystem>()->capacity();
    for (int i = 0; i < 20; ++i) round();
    EXPECT_EQ(w.GetSystem<TweenSystem>()->capacity(), warm);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

TEST_F(TweenFixture, TweensKilledBetweenFramesFreeTheirRecordsForTheNextStarted) {
  // Money flights: many ended one by one outside the frame, as many started again at once.
  std::vector<GameObject*> objs;
  for (int i = 0; i < 50; ++i) objs.push_back(w.CreateGameObject("m" + std::to_string(i)));
  auto round = [&] {
    for (GameObject* g : objs) DOMoveX(g->transform(), 5.0f, 10.0f);
    Frames(w, 1);
    // Each object has one tween, so each kill must report exactly 1. The kills happen between two
    // frames, and the next round starts 50 tweens with no tick in between to tidy up.
    for (GameObject* g : objs) EXPECT_EQ(Tweens::Kill(g->transform()), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  };
  round();
  auto* sys = w.GetSystem<TweenSystem>();
  ASSERT_NE(sys, nullptr);
  const size_t warm = sys->capacity();
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(sys->capacity(), warm);
  // A killed tween stays killed: a second kill finds nothing, a new start runs.
  EXPECT_EQ(Tweens::Kill(objs[0]->transform()), 0);
  DOMoveX(objs[0]->transform(), 5.0f, 1.0f);
  EXPECT_TRUE(Tweens::IsTweening(objs[0]->transform()));
}

TEST_F(TweenFixture, RecordsAreReusedInSteadyState) {
  for (int round = 0; round < 3; ++round) {
    // All 50 tweens drive the same transform at once. Each lasts 0.05 s, which is over after 4
    // frames, and the 8 frames run here leave none alive.
    for (int i = 0; i < 50; ++i) DOMoveX(t, static_cast<float>(i), 0.05f);
    Seconds(w, 0.125f);
  }
  auto* sys = w.GetSystem<TweenSystem>();
  ASSERT_NE(sys, nullptr);
  const size_t warm = sys->capacity();
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 50; ++i) DOMoveX(t, static_cast<float>(i), 0.05f);
    Seconds(w, 0.125f);
  }
  // Another 1000 tweens, 50 at a time, have run on the records that the first three rounds
  // created.
  EXPECT_EQ(sys->capacity(), warm);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}
