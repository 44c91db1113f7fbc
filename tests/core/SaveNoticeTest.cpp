// The notice of a store that cannot be written: shown over play, taking no touch and blocking nothing.

#include <gtest/gtest.h>

#include "core/PlayDatas.h"
#include "core/UITarget.h"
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
