// Pictures of every in-play popup and of the hazard in the middle of its show, through the GL
// renderer in a hidden window: each frame is the right size, the popup's panel covers the middle of
// the screen and the hazard's beams add their colour. RENDER_TEST_KEEP=DIR keeps the pictures there.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/HebingParent.h"
#include "support/BoostWorld.h"
#include "boosts/RandomDel.h"
#include "core/PlayDatas.h"
#include "support/RenderTestDisplay.h"
#include "screens/PlayUI.h"

namespace {

// Pixels are stored row by row from the top, three bytes each. At does no bounds check, so x and y
// must lie inside the picture. In a picture 540 wide, pixel (10, 2) starts at byte (2 * 540 + 10)
// * 3 = 3270.
struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  Vector3 At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
    return Vector3(p[0], p[1], p[2]);
  }
};

/// Mean of the channels along one pixel row (from the top).
float Brightness(const Image& img, int y) {
  // Channels run from 0 to 255, and so does the mean. An image with no width gives 0 instead of a
  // division by zero.
  float sum = 0;
  for (int x = 0; x < img.w; ++x) {
    const Vector3 p = img.At(x, y);
    sum += (p.x + p.y + p.z) / 3.0f;
  }
  return img.w > 0 ? sum / static_cast<float>(img.w) : 0.0f;
}

class PopupShot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    display_ = render_test::OpenTestDisplay(540, 960, why);
    // The skip returns from SetUp at once, so `dir_` stays empty and TearDown has nothing to
    // remove.
    if (!display_) GTEST_SKIP() << "no display for the renderer tests: " << why;
    const char* keep = std::getenv("RENDER_TEST_KEEP");
    // The value "1" is not taken as a folder name, so the pictures then go to the temporary folder
    // and are removed.
    keep_ = keep && *keep && std::string(keep) != "1";
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = keep_ ? std::filesystem::path(keep)
                 : std::filesystem::temp_directory_path() / ("popup-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!keep_ && !dir_.empty()) std::filesystem::remove_all(dir_);
  }

  Image Shoot(boosttest::BoostWorld& w, const std::string& name) {
    // The world must have the display's size before the frames run, so that the picture shows a
    // scene laid out for it.
    w.world().SetScreenSize(display_->screenWidth(), display_->screenHeight());
    w.play().Frames(2);
    display_->Render(w.world());
    const std::string path = (dir_ / (name + ".png")).string();
    Image img;
    render_test::SaveAndRead(*display_, path, img.w, img.h, img.rgb);
    return img;
  }

  std::unique_ptr<Display> display_;
  std::filesystem::path dir_;
  bool keep_ = false;
};

// Puts towers of indexes 0, 1, 2, 0, 1, 2 in six slots and fills all five bases, so the veil and
// the beams have a varied field behind them.
boosttest::Layout Busy() {
  boosttest::Layout l;
  for (int i = 0; i < 6; ++i) l.hebing[static_cast<size_t>(i)] = i % 3;
  l.dizuo = {4, 2, 6, 3, 5};
  return l;
}

TEST_F(PopupShot, EveryPopupPaintsItsPanelOverThePlayField) {
  struct Case {
    const char* name;
    std::function<void(PlayUI*)> open;
  };
  const Case cases[] = {
      {"popup-box", [](PlayUI* ui) { ui->SetRandomBox(); }},
      {"popup-chance", [](PlayUI* ui) { ui->SetChanceLevelUI(6); }},
      {"popup-power", [](PlayUI* ui) { ui->ShowDoublePowerParentADSUI(); }},
      {"popup-speed", [](PlayUI* ui) { ui->ShowDoubleSpeedParentADSUI(); }},
      {"popup-five",
       [](PlayUI* ui) {
         // Without an advert this call leaves the popup closed, so the object is switched on by
         // hand for the picture.
         ui->ShowMoneyFiveX5UI();
         ui->PopupObject("five")->SetActive(true);
       }},
      {"popup-coin", [](PlayUI* ui) { ui->SetGetCoin(); }},
      {"notice-unlock", [](PlayUI* ui) { ui->CheckAndShowUnlockTower(7); }},
  };
  for (const Case& c : cases) {
    boosttest::BoostWorld w(Busy());
    w.play().Run(1.0f);
    // Taken in the same world just before opening, so each case is compared with its own field and
    // not with a fixed brightness.
    const Image before = Shoot(w, std::string(c.name) + "-before");
    c.open(PlayUI::_instance);
    w.play().Run(0.6f);
    const Image img = Shoot(w, c.name);
    ASSERT_EQ(img.w, 540);
    ASSERT_EQ(img.h, 960);
    // A match at position 0 means the name starts with "notice". The notice must leave row 60
    // almost as bright as before, while a popup must bring it below three quarters: from 100 to
    // under 75.
    if (std::string(c.name).rfind("notice", 0) == 0) {
      // The banner across the upper lanes, with no veil.
      int changed = 0;
      // Takes 24 samples along row 200, from x = 150 to 380. More than half of them must differ
      // clearly from the earlier picture.
      for (int x = 150; x < 390; x += 10) changed += glm::length(img.At(x, 200) - before.At(x, 200)) > 30.0f;
      EXPECT_GT(changed, 12) << c.name;
      EXPECT_NEAR(Brightness(img, 60), Brightness(before, 60), 8.0f) << c.name;
    } else {
      // The veil dims the play field above the panel.
      EXPECT_LT(Brightness(img, 60), Brightness(before, 60) * 0.75f) << c.name;
    }
  }
}

TEST_F(PopupShot, TheHazardMidFlightDrawsItsGateAndBeams) {
  boosttest::BoostWorld w(Busy());
  w.play().Run(1.0f);
  const Image before = Shoot(w, "hazard-before");
  RandomDel::_instance->nChanceDizuo = 100;
  RandomDel::_instance->RandomChooseRandomDel();
  // Stops the show part way, while the gate and beams are still on screen.
  w.play().Run(0.8f);
  const Image img = Shoot(w, "hazard-mid");
  ASSERT_EQ(img.w, 540);
  // Every eighth pixel in both directions gives 68 * 120 = 8160 samples. More than 120 of them,
  // about 1.5 percent, must change clearly, which is more than a few moving details would give.
  int changed = 0;
  for (int y = 0; y < img.h; y += 8)
    for (int x = 0; x < img.w; x += 8) changed += glm::length(img.At(x, y) - before.At(x, y)) > 40.0f;
  EXPECT_GT(changed, 120);
}

}  // namespace
