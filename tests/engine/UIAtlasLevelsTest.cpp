// The UI atlas texture leaves out the levels a small window never reads; a window grown later gets
// them back, so its UI is as sharp as in a window opened at that size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/art/UIPictures.h"
#include "engine/display.h"
#include "engine/ui.h"
#include "support/RenderTestDisplay.h"
#include "support/TempDir.h"

namespace {

/// A UI of atlas pictures only, drawn large enough for their finest texels to show.
void PictureScene(World& w) {
  GameObject* root = w.CreateGameObject("UI Root");
  root->AddComponent<UIRoot>();
  const char* names[] = {"spinner", "white"};
  float y = 400.0f;
  for (const char* name : names) {
    GameObject* g = w.CreateGameObject(name, root->transform());
    g->transform()->SetLocalPosition(Vector3(0.0f, y, 0.0f));
    auto* s = g->AddComponent<UISprite>();
    s->SetSpriteName(name);
    s->SetDimensions(700, 700);
    y -= 800.0f;
  }
}

std::vector<uint8_t> Shoot(Display& d, World& w, const std::string& path) {
  for (int i = 0; i < 2; ++i) {
    d.PumpEvents(w);
    w.Tick(1.0f / 60.0f);
    d.Render(w);
  }
  int iw = 0, ih = 0;
  std::vector<uint8_t> rgb;
  render_test::SaveAndRead(d, path, iw, ih, rgb);
  EXPECT_EQ(iw, 1080);
  return rgb;
}

TEST(UIAtlasLevels, AWindowGrownFromSmallShowsTheUIAsOneOpenedLarge) {
  UIPictures::Install();
  ASSERT_NE(UIAtlas::Shared().GetSprite("spinner"), nullptr);
  testsupport::TempDir dir{"ui-atlas-levels"};
  std::vector<uint8_t> grown, large;
  {
    std::string why;
    auto d = render_test::OpenTestDisplay(540, 960, why);
    if (!d) GTEST_SKIP() << "no display for the renderer tests: " << why;
    World w;
    PictureScene(w);
    d->PumpEvents(w);
    w.Tick(1.0f / 60.0f);
    d->Render(w);  // the atlas is made for the small window
    d->SetWindowSize(1080, 1920);
    grown = Shoot(*d, w, (dir / "grown.png").string());
  }
  {
    std::string why;
    auto d = render_test::OpenTestDisplay(1080, 1920, why);
    ASSERT_TRUE(d) << why;
    World w;
    PictureScene(w);
    large = Shoot(*d, w, (dir / "large.png").string());
  }
  ASSERT_EQ(grown.size(), large.size());
  size_t differing = 0;
  for (size_t i = 0; i < grown.size(); ++i)
    if (std::abs(int(grown[i]) - int(large[i])) > 2) ++differing;
  EXPECT_EQ(differing, 0u) << "the grown window's UI differs from the large window's";
}

}  // namespace
