// The top bar: coins in plain digits and money in its short form, kept up to date, and every widget of
// it inside the screen, below the banner strip and above the field, on every phone shape.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PlayDatas.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "screens/TopBar.h"
#include "support/PhoneScreens.h"
#include "support/PlayWorld.h"

namespace {

using testsupport::PhoneScreen;

// Refresh is called by hand after each change, so the labels are read at once, with no frame in
// between. The empty store gives the opening 50 coins, so the later count is 50 + 1234567 =
// 1234617, written without separators.
TEST(TopBar, ShowsCoinsAndMoneyAsTheyChange) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  TopBar* bar = TopBar::_instance;
  ASSERT_NE(bar, nullptr);
  bar->Refresh();
  EXPECT_EQ(bar->lblCoin->text(), "50");
  EXPECT_EQ(bar->lblMoney->text(), "$5.0 K");
  MyDataManager::_instance->AddCoin(1234567);
  // One decimal hides the opening balance: about 5 thousand on top of 123.4 billion still reads
  // "$123.4 B".
  PlayDatas::_instance->AddAllMoney(123400000000);
  bar->Refresh();
  EXPECT_EQ(bar->lblCoin->text(), "1234617");
  EXPECT_EQ(bar->lblMoney->text(), "$123.4 B");
}

// The formatters are static and need no world. The same string is reused throughout, so each call
// has to replace its content, not append to it.
TEST(TopBar, FiguresAreTheirShortForms) {
  std::string s;
  TopBar::CoinText(0, s);
  EXPECT_EQ(s, "0");
  TopBar::CoinText(-3, s);
  EXPECT_EQ(s, "0") << "a repaired store never shows a negative count";
  TopBar::MoneyText(999, s);
  EXPECT_EQ(s, "$999");
  TopBar::MoneyText(1500, s);
  EXPECT_EQ(s, "$1.5 K");
}

class TopBarScreens : public ::testing::TestWithParam<PhoneScreen> {};

// Canvas coordinates are centred on zero with y upwards, so the top edge is half the canvas
// height. As an example, with a canvas 1920 high, a banner of 100 and a bar of 120, a widget must
// lie between y 739.5 and 860.5; the half unit at each end absorbs rounding.
TEST_P(TopBarScreens, SitsUnderTheBannerInsideTheScreen) {
  const PhoneScreen s = GetParam();
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, s);
  pw.Frames(1);
  const SceneData& d = testsupport::Assets();
  const float banner = d["shell"].Float("bannerHeight");
  const float barHeight = d["hud"]["topBar"].Float("height");
  GameObject* bar = pw.world().Find("UI Root/TopBar");
  ASSERT_NE(bar, nullptr);
  UIRoot* root = UIRoot::Find(bar);
  ASSERT_NE(root, nullptr);
  const Vector2 canvas = root->virtualSize();
  int widgets = 0;
  // The list grows while it is walked, which reaches descendants at any depth. The walk goes by
  // index because push_back may move the storage and would invalidate iterators.
  std::vector<Transform*> all{bar->transform()};
  for (size_t i = 0; i < all.size(); ++i)
    for (int c = 0; c < all[i]->childCount(); ++c) all.push_back(all[i]->GetChild(c));
  for (Transform* t : all) {
    const UIWidget* w = t->gameObject->GetComponent<UIWidget>();
    if (!w) continue;
    ++widgets;
    const UIRect r = w->uiRect();
    const std::string what = testsupport::Name(s) + " " + t->gameObject->name;
    EXPECT_GE(r.xMin, -canvas.x * 0.5f) << what;
    EXPECT_LE(r.xMax, canvas.x * 0.5f) << what;
    EXPECT_LE(r.yMax, canvas.y * 0.5f - banner + 0.5f) << what << " reaches into the banner";
    EXPECT_GE(r.yMin, canvas.y * 0.5f - banner - barHeight - 0.5f) << what << " leaves the bar's strip";
  }
  // Without a minimum count the test would pass on a bar with no widgets at all. Two pills with
  // three widgets each make 6.
  EXPECT_GE(widgets, 6) << "two pills with an icon and a figure each";
}

// The notice of a store that cannot be saved hangs below the bar: the coin and money figures stay in
// sight on every phone shape.
TEST_P(TopBarScreens, TheSaveNoticeLeavesTheCountersUncovered) {
  const PhoneScreen s = GetParam();
  MemorySaveStore store;
  // Set before the world is built, so that the start-up sequence already meets a store that
  // refuses writes.
  store.SetReadOnly(true);
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, s);
  pw.Frames(1);
  GameObject* bar = pw.world().Find("UI Root/TopBar");
  GameObject* strip = pw.world().Find("UI Root/SaveNotice/Strip");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(strip, nullptr);
  // A hidden strip would make the overlap checks below meaningless, so the notice must really be
  // showing.
  ASSERT_TRUE(strip->activeInHierarchy());
  const UIWidget* panel = strip->GetComponent<UIWidget>();
  ASSERT_NE(panel, nullptr);
  const UIRect notice = panel->uiRect();
  std::vector<Transform*> all{bar->transform()};
  for (size_t i = 0; i < all.size(); ++i)
    for (int c = 0; c < all[i]->childCount(); ++c) all.push_back(all[i]->GetChild(c));
  int checked = 0;
  for (Transform* t : all) {
    const UIWidget* w = t->gameObject->GetComponent<UIWidget>();
    if (!w) continue;
    ++checked;
    const UIRect r = w->uiRect();
    // The comparisons are strict, so rectangles that share just an edge do not overlap: a notice
    // ending at y 700 may touch a widget starting at 700.
    const bool overlap = r.xMin < notice.xMax && notice.xMin < r.xMax && r.yMin < notice.yMax && notice.yMin < r.yMax;
    EXPECT_FALSE(overlap) << testsupport::Name(s) << ": the notice covers " << t->gameObject->name << " (notice y "
                          << notice.yMin << ".." << notice.yMax << ", widget y " << r.yMin << ".." << r.yMax << ")";
  }
  EXPECT_GE(checked, 6);
}

// Each of the seven screens runs both parameterised tests, under names such as "1080x1920".
INSTANTIATE_TEST_SUITE_P(Phones, TopBarScreens, ::testing::ValuesIn(testsupport::kPhoneScreens),
                         [](const ::testing::TestParamInfo<PhoneScreen>& i) { return testsupport::Name(i.param); });

}  // namespace
