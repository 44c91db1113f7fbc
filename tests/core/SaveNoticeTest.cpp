// The notice of a store that cannot be written: shown over play, taking no touch and blocking nothing.

#include <gtest/gtest.h>

#include "core/PlayDatas.h"
#include "core/SaveNotice.h"
#include "core/UITarget.h"
#include "save/MyDataManager.h"
#include "support/PlayWorld.h"

TEST(SaveNotice, ShownOnlyWhenProgressCannotBeSavedAndNeverBlocksTheBoard) {
  for (const bool readOnly : {false, true}) {
    MemorySaveStore store;
    store.SetReadOnly(readOnly);
    store.SaveBool("Guide", true);
    testsupport::PlayWorld play(store);
    play.Frames(5);
    const UITarget::Place p = UITarget::Locate("notice/save");
    EXPECT_EQ(p.where, readOnly ? UITarget::Where::Visible : UITarget::Where::Hidden) << readOnly;
    EXPECT_FALSE(PlayDatas::bIsOpenUI) << "the notice is no modal screen";
    // The board still takes a purchase with the notice up.
    play.Tap("buy");
    EXPECT_EQ(play.SlotLevel(0), 1) << readOnly;
  }
}

// A disk that fills during play: the first failed save brings the notice up, and it goes once a
// save-all has written everything again.
TEST(SaveNotice, ShownFromTheFirstFailedSaveUntilASaveAllSucceeds) {
  MemorySaveStore store;
  store.SaveBool("Guide", true);
  testsupport::PlayWorld play(store);
  play.Frames(5);
  ASSERT_EQ(UITarget::Locate("notice/save").where, UITarget::Where::Hidden);
  EXPECT_EQ(SaveNotice::Problem(), nullptr);
  store.SetWritesFail(true);
  MyDataManager::_instance->AddCoin(1);  // written at once, and refused
  play.Frames(2);
  EXPECT_EQ(UITarget::Locate("notice/save").where, UITarget::Where::Visible);
  EXPECT_STREQ(SaveNotice::Problem(), "failing");
  EXPECT_EQ(MyDataManager::_instance->GetCoin(), 51) << "the run keeps what it could not save";
  // A save-all on the still-full disk fails too; the notice stays.
  play.world().SendPause(true);
  play.Frames(2);
  EXPECT_EQ(UITarget::Locate("notice/save").where, UITarget::Where::Visible);
  store.SetWritesFail(false);
  play.world().SendPause(true);
  play.Frames(2);
  EXPECT_EQ(UITarget::Locate("notice/save").where, UITarget::Where::Hidden);
  EXPECT_EQ(SaveNotice::Problem(), nullptr);
  EXPECT_EQ(store.failures(), 2);
}
