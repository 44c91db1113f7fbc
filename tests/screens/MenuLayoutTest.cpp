// The menu's layout on the phones it is made for (540x960 to 1080x2400): every shown widget lies on
// the canvas, text is big enough to read and stands out from what is behind it, and the pictures of each
// tab come out of the real renderer with the tab bar showing which tab is open.

#include <gtest/gtest.h>

#include "engine/savestore.h"
#include "support/SaveFolder.h"

#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RenderTestDisplay.h"
#include "engine/ui.h"
#include "scene/MenuScene.h"
#include "scene/ShellScene.h"
#include "screens/MenuUI.h"
#include "support/PlayWorld.h"
#include "support/TempDir.h"
#include "support/RunGame.h"

namespace fs = std::filesystem;

namespace {

struct Screen {
  int w, h;
};

class MenuLayout : public ::testing::TestWithParam<Screen> {};

/// Widgets shown under `root` that draw something (labels with text, sprites with a picture).
std::vector<UIWidget*> Drawn(GameObject* root) {
  std::vector<UIWidget*> all, out;
  root->GetComponentsInChildren<UIWidget>(all);
  for (UIWidget* w : all) {
    if (!w->gameObject->activeInHierarchy() || w->finalAlpha() <= 0.01f) continue;
    if (auto* l = dynamic_cast<UILabel*>(w); l && l->text().empty()) continue;
    if (auto* s = dynamic_cast<UISprite*>(w); s && !s->hasPicture()) continue;
    if (!dynamic_cast<UILabel*>(w) && !dynamic_cast<UISprite*>(w)) continue;
    out.push_back(w);
  }
  return out;
}

/// The shell and the menu alone on a screen of that size, the menu shown (null if it was not built).
MenuUI* ShownMenu(World& w, Screen s) {
  w.SetScreenSize(s.w, s.h);
  BuildShellScene(w, testsupport::Assets());
  BuildMenuScene(w, testsupport::Assets());
  MenuUI* m = MenuUI::_instance;
  if (!m) return nullptr;
  m->gameObject->SetActive(true);
  w.Tick(1.0f / 60.0f);
  return m;
}

}  // namespace

TEST_P(MenuLayout, EveryTabFitsTheScreenWithReadableText) {
  const Screen s = GetParam();
  World w;
  MenuUI* m = ShownMenu(w, s);
  ASSERT_TRUE(m);
  const float halfW = 540.0f, halfH = 540.0f * static_cast<float>(s.h) / static_cast<float>(s.w);
  // 30 canvas units are 15 px on a 540-wide screen.
  const int minFont = 30;
  for (int tab = 0; tab < 3; ++tab) {
    if (tab == 0) m->OnTower(nullptr);
    if (tab == 1) m->OnUser(nullptr);
    if (tab == 2) m->OnSetting(nullptr);
    w.Tick(1.0f / 60.0f);
    const std::vector<UIWidget*> drawn = Drawn(m->gameObject);
    EXPECT_GT(drawn.size(), 20u) << "tab " << tab;
    for (UIWidget* wd : drawn) {
      UIRect r = wd->uiRect();
      if (UIPanel* p = wd->panel(); p && p->hasClipping()) {
        const UIRect clip = p->clipRectInUI();
        if (!r.Overlaps(clip)) continue;  // scrolled out of sight
        r = r.Intersect(clip);
      }
      const std::string what = wd->gameObject->name + " on tab " + std::to_string(tab);
      if (wd->gameObject->name == "Dim" || wd->gameObject->name == "Bar") continue;  // full-width backgrounds
      EXPECT_GE(r.xMin, -halfW - 1.0f) << what;
      EXPECT_LE(r.xMax, halfW + 1.0f) << what;
      EXPECT_GE(r.yMin, -halfH - 1.0f) << what;
      // The banner is hidden while the menu is open, so the header may take the top edge.
      EXPECT_LE(r.yMax, halfH + 1.0f) << what;
      if (auto* l = dynamic_cast<UILabel*>(wd)) EXPECT_GE(l->fontSize, minFont) << what << " \"" << l->text() << "\"";
    }
  }
}

namespace {

/// WCAG relative luminance of an sRGB colour.
float Luminance(const Color& c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float Contrast(const Color& a, const Color& b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Over(const Color& top, const Color& under) {
  return Color(top.r * top.a + under.r * (1.0f - top.a), top.g * top.a + under.g * (1.0f - top.a),
               top.b * top.a + under.b * (1.0f - top.a), 1.0f);
}

}  // namespace

TEST(MenuLayout, LockedRowTextReadsAgainstItsVeiledCard) {
  World w;
  MenuUI* m = ShownMenu(w, {540, 960});
  ASSERT_TRUE(m);
  for (int k : {1, 2, 49}) {
    GameObject* lock = m->objLock[static_cast<size_t>(k)];
    Transform* row = lock->transform()->parent();
    const Color card = row->gameObject->GetComponent<UISprite>()->color;
    const UISprite* veil = lock->GetComponent<UISprite>();
    // The veil lies over the card; text is read against the two together.
    const Color back = Over(veil->color, card);
    std::vector<UILabel*> labels;
    row->gameObject->GetComponentsInChildren<UILabel>(labels);
    ASSERT_FALSE(labels.empty());
    for (UILabel* l : labels) {
      if (l->transform->IsChildOf(m->btnChooseTower[static_cast<size_t>(k)]->transform()) ||
          l->transform->IsChildOf(m->btnCoinBuyTower[static_cast<size_t>(k)]->transform()) ||
          l->transform->IsChildOf(m->btnADSBuyTower[static_cast<size_t>(k)]->transform()))
        continue;  // hidden on a locked row, on a button face of its own when shown
      // Text under the veil is seen through it.
      const Color text = l->depth > veil->depth ? l->color : Over(veil->color, l->color);
      EXPECT_GE(Contrast(text, back), 4.5f) << "\"" << l->text() << "\" on locked row " << k + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, MenuLayout,
                         ::testing::Values(Screen{540, 960}, Screen{1080, 1920}, Screen{1080, 2400}),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

// The executable's pictures of each tab: right size, and the highlighted tab is the one asked for.
TEST(MenuScreenshot, EachTabAtBothEndsOfThePhoneRange) {
  std::string why;
  if (!render_test::EnsureXDisplay(why)) GTEST_SKIP() << why;
  const testsupport::TempDir tmp("ml-menushot");  // ML_TEST_KEEP=1 keeps the pictures
  const fs::path& dir = tmp.path();
  const char* tabs[3] = {"tower", "user", "settings"};
  for (const Screen s : {Screen{540, 960}, Screen{1080, 2400}}) {
    for (int t = 0; t < 3; ++t) {
      const std::string name = std::string(tabs[t]) + "-" + std::to_string(s.w);
      const fs::path png = dir / (name + ".png");
      // A save whose tutorial is done: on a fresh one the tutorial's veil lies over everything.
      testsupport::WriteSaveFolder(dir / name, [](SaveStore& st) { st.SaveBool("Guide", true); });
      const testsupport::GameRun r =
          testsupport::RunGame("--network online --at 1.5 --menu " + std::string(tabs[t]) + " --size " +
                                   std::to_string(s.w) + "x" + std::to_string(s.h) + " --screenshot " +
                                   testsupport::Quoted(png) + " --save-dir " + testsupport::Quoted(dir / name),
                               dir / "stderr.txt");
      ASSERT_EQ(r.code, 0) << r.err;
      int w = 0, h = 0, n = 0;
      unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
      ASSERT_TRUE(px) << name;
      EXPECT_EQ(w, s.w);
      EXPECT_EQ(h, s.h);
      // Sample the tab bar (bottom 190 canvas units) at each tab's centre: only the open one is gold.
      const float k = static_cast<float>(s.w) / 1080.0f;
      const int y = h - 1 - static_cast<int>(130.0f * k);
      for (int i = 0; i < 3; ++i) {
        const int x = static_cast<int>((540.0f + (static_cast<float>(i) - 1.0f) * 352.0f + 120.0f) * k);
        const unsigned char* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        const bool gold = p[0] > 200 && p[1] > 150 && p[2] < 120;
        EXPECT_EQ(gold, i == t) << name << " tab " << i << " pixel " << int(p[0]) << "," << int(p[1]) << ","
                                << int(p[2]);
      }
      stbi_image_free(px);
    }
  }
}
