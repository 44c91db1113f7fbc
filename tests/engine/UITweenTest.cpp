/*
 * Drives the tween components on a headless UI world through exact stretches of simulated time and
 * checks the property each one writes to its sprite. Every test follows the same path: add a tween
 * to the shared sprite's object, set its fields, play it, step the world, then read alpha, scale,
 * position or colour. The expected values come from elapsed time over duration, after the delay
 * and easing. The last two tests turn to the finished callbacks, which may add, remove and restart
 * while they are being run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UITestWorld.h"
#include "engine/ui.h"

using uitest::kDt;
using uitest::UIWorld;

namespace {

struct UITweenWorld : ::testing::Test {
  UIWorld u;
  // Must stay declared after u, because members are initialised in declaration order and this one
  // is built from it.
  UISprite* sprite = u.Sprite("Fader", {0, 0}, {100, 100});
  // Each call adds another component to the same object, so a test that calls it twice has two
  // tweens able to write one alpha.
  TweenAlpha* MakeAlpha(float from, float to, float duration, float delay = 0.0f) {
    auto* tw = sprite->gameObject->AddComponent<TweenAlpha>();
    tw->from = from;
    tw->to = to;
    tw->duration = duration;
    tw->delay = delay;
    return tw;
  }
};

}  // namespace

TEST_F(UITweenWorld, IdlesUntilPlayedThenRunsItsDurationAndFinishesOnce) {
  TweenAlpha* tw = MakeAlpha(1.0f, 0.0f, 0.5f);
  int finished = 0;
  tw->AddOnFinished("count", [&] { ++finished; });
  u.Seconds(1.0f);
  EXPECT_FLOAT_EQ(sprite->alpha(), 1.0f);  // untouched: not played
  EXPECT_FALSE(tw->isPlaying());

  tw->PlayForward();
  EXPECT_FLOAT_EQ(sprite->alpha(), 1.0f);  // the start value at once
  u.Seconds(0.25f);
  EXPECT_NEAR(sprite->alpha(), 0.5f, 1e-4f);
  // At 1/64 s a frame the 0.5 s run takes 32 frames: 16 are spent above and 15 here, which leaves
  // the single frame that must finish it.
  u.Frames(15);  // 1/64 s short of the end
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(tw->isPlaying());
  u.Frames(1);
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.0f);
  EXPECT_FALSE(tw->isPlaying());
  u.Seconds(1.0f);
  EXPECT_EQ(finished, 1);
}

TEST_F(UITweenWorld, DelayHoldsTheStartValueAndRealTimeIgnoresTheTimeScale) {
  TweenAlpha* tw = MakeAlpha(0.0f, 1.0f, 1.0f, 0.5f);
  u.world->SetTimeScale(0.0f);  // the game paused: UI animations go on
  tw->PlayForward();
  u.Seconds(0.5f);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.0f);
  // The delay has used up the first 0.5 s, so only this 0.25 s counts towards the 1 s duration.
  u.Seconds(0.25f);
  EXPECT_NEAR(sprite->alpha(), 0.25f, 1e-4f);

  tw->SetEnabled(false);

  // On game time it stands still while the game is paused and runs faster when the game does.
  UISprite* other = u.Sprite("GameTime", {0, 0}, {10, 10});
  auto* game = other->gameObject->AddComponent<TweenAlpha>();
  game->from = 0.0f;
  game->to = 1.0f;
  game->duration = 1.0f;
  // The tween above kept moving at time scale 0 without setting this, so game time has to be asked
  // for.
  game->ignoreTimeScale = false;
  game->PlayForward();
  u.Seconds(0.5f);
  EXPECT_FLOAT_EQ(other->alpha(), 0.0f);
  u.world->SetTimeScale(2.0f);
  // 0.125 s at double speed is 0.25 s of game time, a quarter of the duration.
  u.Seconds(0.125f);
  EXPECT_NEAR(other->alpha(), 0.25f, 1e-4f);
}

TEST_F(UITweenWorld, ReverseResetAndStyles) {
  TweenAlpha* tw = MakeAlpha(0.2f, 1.0f, 1.0f);
  tw->PlayForward();
  u.Seconds(1.0f);
  EXPECT_FLOAT_EQ(sprite->alpha(), 1.0f);
  tw->PlayReverse();
  u.Seconds(0.5f);
  EXPECT_NEAR(sprite->alpha(), 0.6f, 1e-4f);
  u.Seconds(0.5f);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.2f);
  EXPECT_FALSE(tw->isPlaying());

  tw->PlayForward();
  u.Seconds(0.5f);
  // Called halfway through, at alpha 0.6, so the jump back to 0.2 cannot be mistaken for a tween
  // that had not moved.
  tw->ResetToBeginning();
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.2f);  // at once

  struct Case {
    UITweenStyle style;
    float at;
    float expected;
  };
  // At 1.25 s Loop is a quarter into its second pass, 0.2 + 0.25 * 0.8 = 0.4, while PingPong is a
  // quarter of the way back, 0.2 + 0.75 * 0.8 = 0.8. At 2.25 s PingPong is going forward again and
  // gives 0.4.
  for (const Case c : {Case{UITweenStyle::Loop, 1.25f, 0.4f}, Case{UITweenStyle::PingPong, 1.25f, 0.8f},
                       Case{UITweenStyle::PingPong, 2.25f, 0.4f}}) {
    TweenAlpha* t = MakeAlpha(0.2f, 1.0f, 1.0f);
    // Leaves t as the only tween driving the sprite's alpha; t is disabled in turn at the end of
    // each round.
    tw->SetEnabled(false);
    t->style = c.style;
    t->ResetToBeginning();
    t->PlayForward();
    u.Seconds(c.at);
    EXPECT_NEAR(sprite->alpha(), c.expected, 1e-3f) << static_cast<int>(c.style) << " at " << c.at;
    EXPECT_TRUE(t->isPlaying());
    t->SetEnabled(false);
  }
}

TEST_F(UITweenWorld, ScaleTweenAndEase) {
  auto* tw = sprite->gameObject->AddComponent<TweenScale>();
  tw->from = Vector3(0.0f);
  tw->to = Vector3(1.0f);
  tw->duration = 0.5f;
  // Halfway through, OutQuad gives 1 - (1 - 0.5)^2 = 0.75 where a linear tween would give 0.5.
  tw->method = Ease::OutQuad;
  tw->PlayForward();
  u.Seconds(0.25f);
  EXPECT_NEAR(sprite->transform->localScale().x, 0.75f, 1e-4f);

  auto* pos = sprite->gameObject->AddComponent<TweenPosition>();
  pos->from = Vector3(0, 0, 0);
  pos->to = Vector3(0, 400, 0);
  pos->duration = 1.0f;
  pos->PlayForward();
  u.Seconds(0.5f);
  EXPECT_NEAR(sprite->transform->localPosition().y, 200.0f, 1e-2f);

  auto* col = sprite->gameObject->AddComponent<TweenColor>();
  col->from = Color(1, 0, 0, 1);
  col->to = Color(1, 1, 1, 1);
  col->duration = 0.5f;
  col->PlayForward();
  u.Seconds(0.5f);
  EXPECT_EQ(sprite->color, Color(1, 1, 1, 1));
}

// The unlock notice's pattern: grow, then from the first finished callback swap in the second one and
// play the same tweener again (shrink after a pause), then hide from the second.
TEST_F(UITweenWorld, FinishedCallbacksCanSwapThemselvesAndRestartTheTweener) {
  auto* tw = sprite->gameObject->AddComponent<TweenScale>();
  std::vector<std::string> log;
  bool hidden = false;
  std::function<void()> closeObj = [&] {
    log.push_back("close");
    tw->RemoveOnFinished("CloseUnlockTowerObj");
    hidden = true;
  };
  // Captures closeObj by reference, so that one has to be declared first and both must live until
  // the last frame is stepped.
  std::function<void()> scaleToZero = [&] {
    log.push_back("toZero");
    tw->RemoveOnFinished("ScaleToZero");
    tw->from = Vector3(1.0f);
    tw->to = Vector3(0.0f);
    tw->duration = 0.5f;
    tw->delay = 1.5f;
    tw->ResetToBeginning();
    tw->PlayForward();
    // Added while the tween is still reporting its first finish, so it has to wait for the second.
    tw->AddOnFinished("CloseUnlockTowerObj", closeObj);
  };
  tw->from = Vector3(0.0f);
  tw->to = Vector3(1.0f);
  tw->duration = 0.5f;
  tw->ResetToBeginning();
  tw->PlayForward();
  tw->AddOnFinished("ScaleToZero", scaleToZero);
  tw->AddOnFinished("ScaleToZero", scaleToZero);  // the same key twice is kept once

  u.Seconds(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"toZero"}));  // the callback added inside did not run yet
  EXPECT_FLOAT_EQ(sprite->transform->localScale().x, 1.0f);
  u.Seconds(1.5f);
  EXPECT_FLOAT_EQ(sprite->transform->localScale().x, 1.0f);  // still waiting out the delay
  // Half of the 0.5 s shrink, which began 2 s after the first play: 0.5 s growing plus the 1.5 s
  // delay.
  u.Seconds(0.25f);
  EXPECT_NEAR(sprite->transform->localScale().x, 0.5f, 1e-4f);
  EXPECT_FALSE(hidden);
  u.Seconds(0.25f);
  EXPECT_TRUE(hidden);  // 2.5 s after it was shown
  EXPECT_EQ(log, (std::vector<std::string>{"toZero", "close"}));
  EXPECT_FALSE(tw->HasOnFinished("ScaleToZero"));
  EXPECT_FALSE(tw->HasOnFinished("CloseUnlockTowerObj"));
}

TEST_F(UITweenWorld, ACallbackRemovedByAnEarlierOneDoesNotRun) {
  TweenAlpha* tw = MakeAlpha(0.0f, 1.0f, 0.25f);
  std::vector<std::string> log;
  tw->AddOnFinished("a", [&] {
    log.push_back("a");
    // "b" is still waiting its turn in this same finish, so the removal must take effect at once
    // and not from the next run on.
    tw->RemoveOnFinished("b");
  });
  tw->AddOnFinished("b", [&] { log.push_back("b"); });
  tw->AddOnFinished("", [&] { log.push_back("anon"); });
  tw->AddOnFinished("", [&] { log.push_back("anon"); });  // anonymous ones are never the same
  tw->PlayForward();
  u.Seconds(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "anon", "anon"}));
  tw->ResetToBeginning();
  tw->PlayForward();
  u.Seconds(0.25f);
  EXPECT_EQ(log.size(), 6u);  // a and both anonymous ones stay attached
  // No tweener may remain recorded as the current one once its callbacks have returned.
  EXPECT_EQ(UITweener::current, nullptr);
}
