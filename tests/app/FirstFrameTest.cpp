// The first play frame a window shows is a finished one: the play scene is not drawn before its
// start-up has run, and by then the money and price labels carry their figures, the buy button holds
// its tower and the loading screen's picture lies over it, fading out.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "board/BuyButtonView.h"
#include "board/BuyTowerPosTowerManager.h"
#include "combat/Map.h"
#include "engine/savestore.h"
#include "engine/text3d.h"
#include "engine/ui.h"
#include "support/SaveFolder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(FirstFrame, EverythingIsInPlaceOnTheFirstDrawnPlayFrameUnderTheFade) {
  const testsupport::TempDir tmp("ml-firstframe");
  const fs::path dir = tmp / "save";
  testsupport::WriteSaveFolder(dir, [](SaveStore& st) { st.SaveBool("Guide", true); });
  {
    GameSession::Options o;
    o.assetsDir = ML_SOURCE_ASSETS;
    o.saveDir = dir.string();
    o.network = "online";
    o.ads = "never";
    o.screenWidth = 540;
    o.screenHeight = 960;
    o.withLoadingScene = true;
    GameSession s(o);
    s.Start();
    EXPECT_FALSE(s.inPlayScene());
    int guard = 0;
    while (!s.inPlayScene() && guard++ < 600) s.Frame(1.0f / 60.0f);
    ASSERT_TRUE(s.inPlayScene());
    EXPECT_TRUE(s.sceneJustBuilt()) << "a window skips drawing the scene that nothing has run in yet";
    s.Frame(1.0f / 60.0f);
    EXPECT_FALSE(s.sceneJustBuilt());
    // What the first drawn frame holds.
    ASSERT_NE(Map::_instance, nullptr);
    EXPECT_EQ(Map::_instance->textMoney->text, "$5.0 K");
    ASSERT_NE(BuyButtonView::_instance, nullptr);
    EXPECT_EQ(BuyButtonView::_instance->lblCaption->text(), "BUY $100");
    ASSERT_NE(BuyTowerPosTowerManager::_instance, nullptr);
    ASSERT_NE(BuyTowerPosTowerManager::_instance->tranT, nullptr) << "the display tower stands on the buy button";
    EXPECT_TRUE(BuyTowerPosTowerManager::_instance->tranT->activeInHierarchy());
    GameObject* fade = s.world().Find("UI Root/StartFade");
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->activeSelf());
    const float first = fade->GetComponent<UIPanel>()->alpha();
    EXPECT_GT(first, 0.9f) << "the loading screen's picture still covers the first frame";
    s.RunFor(0.15f);
    const float mid = fade->GetComponent<UIPanel>()->alpha();
    EXPECT_LT(mid, first);
    EXPECT_GT(mid, 0.0f);
    s.RunFor(0.4f);
    EXPECT_FALSE(fade->activeSelf()) << "gone once faded";
  }
}

}  // namespace
