// What a merge shows: the busy ring on the merged place while it cannot be picked up (flashing when
// pressed), and the celebration the first time a level is reached (and only then).

#include <gtest/gtest.h>

#include <cmath>

#include "board/HebingRect.h"
#include "board/MergeBusyCue.h"
#include "board/NewLevelCelebration.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "support/PlayWorld.h"

namespace {

// Plays merges in a PlayWorld through taps and drags, then reads the two cues they set off: the
// MergeBusyCue that sits on each slot used here and the single NewLevelCelebration. Purchases fill
// the slots in order from slot 0, so two buys give the pair that a drag joins on its destination
// slot. Each test declares its store before its world, so the store outlives the world that is
// built on it. Slot levels count from 1, with 0 for an empty slot, while the celebration's level
// index is one lower.
TEST(MergeLook, TheBusyRingShowsExactlyWhileTheMergedPlaceCannotBePicked) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  pw.Tap("buy");
  pw.Tap("buy");
  ASSERT_EQ(pw.SlotLevel(0), 1);
  ASSERT_EQ(pw.SlotLevel(1), 1);
  MergeBusyCue* cue = pw.Slot(1)->gameObject->GetComponent<MergeBusyCue>();
  ASSERT_NE(cue, nullptr);
  EXPECT_FALSE(cue->shown());
  pw.Drag("slot:0", "slot:1");
  ASSERT_EQ(pw.SlotLevel(1), 2);
  float last = 0.0f;
  int busyFrames = 0;
  // The cap of 600 frames keeps a merge that never ends from hanging the test.
  while (pw.Slot(1)->merging() && busyFrames < 600) {
    EXPECT_TRUE(cue->shown());
    EXPECT_TRUE(cue->ring->gameObject->activeSelf());
    // Equal values on neighbouring frames are allowed, a drop is not. After the loop, `last` holds
    // the final progress seen while the place was still busy.
    EXPECT_GE(cue->progress(), last) << "the ring only fills";
    last = cue->progress();
    pw.Frames(1);
    ++busyFrames;
  }
  EXPECT_GT(busyFrames, 30) << "the merge animation runs about a second";
  // The loop stops once merging() turns false; the cue gets one more frame to react before it has
  // to be hidden.
  pw.Frames(1);
  EXPECT_FALSE(cue->shown()) << "gone as soon as the tower can be taken";
  EXPECT_FALSE(cue->ring->gameObject->activeSelf());
  EXPECT_GT(last, 0.8f) << "nearly full when the merge ends";
  EXPECT_FALSE(pw.Slot(0)->gameObject->GetComponent<MergeBusyCue>()->shown()) << "the emptied place is free";
}

TEST(MergeLook, ARingLeftUnshapedHeadlessIsWholeOnTheFirstDrawnFrame) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  pw.Tap("buy");
  pw.Tap("buy");
  // The switch is static and so shared by every world. Restoring it in the destructor also covers
  // the early return of the failed ASSERT inside the block, which would otherwise leave the
  // visuals off for later tests.
  struct Headless {
    Headless() { ParticleSimulator::SetVisualSimulation(false); }
    ~Headless() { ParticleSimulator::SetVisualSimulation(true); }
  };
  MergeBusyCue* cue = pw.Slot(1)->gameObject->GetComponent<MergeBusyCue>();
  {
    // The merge starts and runs for 20 frames with the visuals off, so the cue is already showing
    // when the first visual frame comes.
    Headless headless;
    pw.Drag("slot:0", "slot:1");
    pw.Frames(20);
    ASSERT_TRUE(cue->shown());
  }
  pw.Frames(1);
  ASSERT_EQ(cue->ring->positionCount(), MergeBusyCue::kPoints);
  // The arc starts at (0, -radius) and its last point lies at progress times a full turn. At
  // progress 0.25 the angle is a quarter turn, so the end is expected at x = -radius, z = 0.
  const float a = 2.0f * 3.14159265f * cue->progress();
  const Vector3 end = cue->ring->GetPosition(MergeBusyCue::kPoints - 1);
  EXPECT_NEAR(end.x, -std::sin(a) * cue->fRadius, 1e-3f);
  EXPECT_NEAR(end.z, -std::cos(a) * cue->fRadius, 1e-3f);
  EXPECT_FLOAT_EQ(cue->ring->startWidth, cue->fWidth);
}

TEST(MergeLook, APressOnABusyPlaceFlashesItsRingAndPicksNothing) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  // Slots 0 and 1 supply the merge; slot 2 stays out of it as the control whose ring must not
  // react to the press.
  for (int i = 0; i < 3; ++i) pw.Tap("buy");
  pw.Drag("slot:0", "slot:1");
  ASSERT_TRUE(pw.Slot(1)->merging());
  MergeBusyCue* busy = pw.Slot(1)->gameObject->GetComponent<MergeBusyCue>();
  MergeBusyCue* idle = pw.Slot(2)->gameObject->GetComponent<MergeBusyCue>();
  const float restWidth = busy->ring->startWidth;
  EXPECT_EQ(busy->refuseFlash(), 0.0f);

  pw.Tap("slot:1");
  EXPECT_GT(busy->refuseFlash(), 0.5f) << "answered at once";
  EXPECT_GT(busy->ring->startWidth, restWidth * 1.3f) << "the ring thickens";
  EXPECT_EQ(idle->refuseFlash(), 0.0f);
  // Waiting just past fRefuseTime must bring back both the flash value and the width, so the
  // thickening leaves nothing behind.
  pw.Run(busy->fRefuseTime + 0.05f);
  EXPECT_EQ(busy->refuseFlash(), 0.0f) << "the flash is short";
  EXPECT_FLOAT_EQ(busy->ring->startWidth, restWidth);

  // The press reached no tower: after the merge the levels are where the merge left them.
  pw.Run(1.5f);
  EXPECT_EQ(pw.SlotLevel(1), 2);
  EXPECT_EQ(pw.SlotLevel(2), 1);
}

TEST(MergeLook, ARingAtRestWakesForTheNextMergeOnItsPlaceOnly) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  for (int i = 0; i < 4; ++i) pw.Tap("buy");
  pw.Drag("slot:0", "slot:1");
  pw.Run(3.0f);
  MergeBusyCue* first = pw.Slot(1)->gameObject->GetComponent<MergeBusyCue>();
  MergeBusyCue* second = pw.Slot(3)->gameObject->GetComponent<MergeBusyCue>();
  ASSERT_FALSE(pw.Slot(1)->merging());
  // The count belongs to the class, not to a world, so a merge left open by an earlier test's
  // world would show up here.
  ASSERT_EQ(HebingRect::mergingPlaces(), 0) << "every merge of every world has ended";
  ASSERT_FALSE(first->shown());

  // A flash asked of a hidden ring runs out like any other.
  first->Refuse();
  pw.Run(first->fRefuseTime + 0.05f);
  EXPECT_EQ(first->refuseFlash(), 0.0f);

  pw.Drag("slot:2", "slot:3");
  ASSERT_TRUE(pw.Slot(3)->merging());
  EXPECT_TRUE(second->shown()) << "the ring shows on the frame the merge starts";
  EXPECT_LT(second->progress(), 0.2f) << "and fills from the start";
  EXPECT_FALSE(first->shown()) << "another place's merge leaves this ring hidden";
  pw.Run(3.0f);
  EXPECT_FALSE(second->shown());
}

TEST(MergeLook, OnlyTheFirstMergeToALevelIsCelebrated) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  NewLevelCelebration* party = NewLevelCelebration::_instance;
  ASSERT_NE(party, nullptr);
  for (int i = 0; i < 4; ++i) pw.Tap("buy");
  pw.Drag("slot:0", "slot:1");
  ASSERT_EQ(pw.SlotLevel(1), 2);
  EXPECT_EQ(party->celebrations(), 1);
  // Level 2 has index 1, and below level 3 has index 2.
  EXPECT_EQ(party->lastLevelIndex(), 1);
  EXPECT_TRUE(party->running());
  // The one celebration object is moved to the slot where the merge happened.
  EXPECT_NEAR(glm::length(party->transform->position() - pw.Slot(1)->transform->position()), 0.0f, 1e-4f);
  pw.Run(1.5f);
  pw.Drag("slot:2", "slot:3");
  ASSERT_EQ(pw.SlotLevel(3), 2);
  EXPECT_EQ(party->celebrations(), 1) << "level 2 was reached before";
  // Slot 3 has to finish its own merge before it takes part in the next one, which joins two level
  // 2 towers into the first level 3.
  pw.Run(1.5f);
  pw.Drag("slot:1", "slot:3");
  ASSERT_EQ(pw.SlotLevel(3), 3);
  EXPECT_EQ(party->celebrations(), 2);
  EXPECT_EQ(party->lastLevelIndex(), 2);
}

}  // namespace
