// Touch targets found by tag: the answer follows the objects as they come, go and change state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/BoardTargets.h"
#include "board/DizuoParent.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "engine/engine.h"
#include "engine/physics.h"

namespace {

// Makes a button that the "buy" target can find. The lookup goes by the tag, and x tells several
// buttons apart in the answers.
GameObject* BuyButtonAt(World& w, float x) {
  GameObject* g = w.CreateGameObject("buy");
  g->tag = "BtnBuyTower";
  g->transform()->SetPosition(Vector3(x, 0.0f, 3.0f));
  g->AddComponent<BoxCollider>();
  return g;
}

/// The x of the "buy" target, or NaN when there is none.
float BuyX(World& w) {
  Vector3 p;
  std::string error;
  // NaN cannot be confused with a real position, and it fails every EXPECT_NEAR, so a target that
  // is missing by mistake is noticed there as well.
  if (!BoardTargets::WorldPoint(w, "buy", p, &error)) return std::nanf("");
  return p.x;
}

// Asks again after each change, so an answer remembered from an earlier call must not outlive a
// deactivation, a reactivation or a destruction.
TEST(BoardTargetsTest, ATaggedTargetFollowsObjectsThatComeGoAndChangeState) {
  auto w = std::make_unique<World>();
  GameObject* first = BuyButtonAt(*w, 1.0f);
  EXPECT_NEAR(BuyX(*w), 1.0f, 1e-4f);
  GameObject* second = BuyButtonAt(*w, 2.0f);
  EXPECT_NEAR(BuyX(*w), 1.0f, 1e-4f) << "the first in creation order";
  first->SetActive(false);
  EXPECT_NEAR(BuyX(*w), 2.0f, 1e-4f) << "an inactive object is no target";
  first->SetActive(true);
  EXPECT_NEAR(BuyX(*w), 1.0f, 1e-4f);
  w->Destroy(first);
  EXPECT_NEAR(BuyX(*w), 2.0f, 1e-4f);
  w->Destroy(second);
  EXPECT_TRUE(std::isnan(BuyX(*w)));
  Vector3 p;
  std::string error;
  EXPECT_FALSE(BoardTargets::WorldPoint(*w, "buy", p, &error));
  // The error has to name the tag that was looked for, so a failed lookup can be traced to the
  // missing object.
  EXPECT_NE(error.find("BtnBuyTower"), std::string::npos) << error;

  // A later world (often at the same address) is looked at afresh.
  w.reset();
  // The old world is destroyed first, which lets the new one take its address. Anything remembered
  // by address alone would then answer with the old button; the new x of -3 shows that it does
  // not.
  w = std::make_unique<World>();
  BuyButtonAt(*w, -3.0f);
  EXPECT_NEAR(BuyX(*w), -3.0f, 1e-4f);
}

TEST(BoardTargetsTest, PlacesFollowTheObjectsListedForThem) {
  World w;
  auto place = [&w](const char* name) { return w.CreateGameObject(name)->AddComponent<HebingRect>(); };
  auto* slots = w.CreateGameObject("slots")->AddComponent<HebingParent>();
  auto* bases = w.CreateGameObject("bases")->AddComponent<DizuoParent>();
  HebingRect* a = place("a");
  HebingRect* b = place("b");
  // The lists hold game objects, while Slot and Base answer with the HebingRect found on them.
  // Object b is in both lists, at different indices, so the two lookups must be kept apart.
  slots->tranHebingRect = {a->gameObject, b->gameObject};
  bases->tranDizuo = {b->gameObject};
  EXPECT_EQ(BoardTargets::Slot(0), a);
  EXPECT_EQ(BoardTargets::Slot(1), b);
  EXPECT_EQ(BoardTargets::Base(0), b);
  EXPECT_EQ(BoardTargets::Slot(2), nullptr);
  // A place whose listed object changes answers with the new one's component.
  HebingRect* c = place("c");
  // Entries are overwritten directly, with no call to announce it, so the lookup has to notice the
  // change by itself.
  slots->tranHebingRect[0] = c->gameObject;
  bases->tranDizuo[0] = a->gameObject;
  EXPECT_EQ(BoardTargets::Slot(0), c);
  EXPECT_EQ(BoardTargets::Slot(1), b);
  EXPECT_EQ(BoardTargets::Base(0), a);
  slots->tranHebingRect.push_back(a->gameObject);
  EXPECT_EQ(BoardTargets::Slot(2), a);
  slots->tranHebingRect[1] = nullptr;
  EXPECT_EQ(BoardTargets::Slot(1), nullptr);
}

TEST(PlaceLookup, FollowsTheListAsItsObjectsAndLengthChange) {
  World w;
  auto place = [&w](const char* name, bool withRect) {
    GameObject* g = w.CreateGameObject(name);
    if (withRect) g->AddComponent<HebingRect>();
    return g;
  };
  GameObject* a = place("a", true);
  GameObject* b = place("b", true);
  GameObject* plain = place("plain", false);
  HebingRect::Lookup lookup;
  // One entry of each kind: an object with the component, no object, and an object without the
  // component. The last two both answer null.
  std::vector<GameObject*> listed{a, nullptr, plain};
  EXPECT_EQ(lookup.At(listed, 0), a->GetComponent<HebingRect>());
  EXPECT_EQ(lookup.At(listed, 0), a->GetComponent<HebingRect>()) << "asked again";
  EXPECT_EQ(lookup.At(listed, 1), nullptr) << "nothing listed";
  EXPECT_EQ(lookup.At(listed, 2), nullptr) << "no place component";
  // An index below 0 or past the end answers null instead of reading outside the list.
  EXPECT_EQ(lookup.At(listed, -1), nullptr);
  EXPECT_EQ(lookup.At(listed, 3), nullptr);
  listed[0] = b;  // another object at the same index
  EXPECT_EQ(lookup.At(listed, 0), b->GetComponent<HebingRect>());
  listed[2] = a;
  EXPECT_EQ(lookup.At(listed, 2), a->GetComponent<HebingRect>());
  // Index 2 answered with a place just before, but the list now has two entries, so it must give
  // null again.
  listed = {a, b};  // shorter, with what was at index 0 moved
  EXPECT_EQ(lookup.At(listed, 1), b->GetComponent<HebingRect>());
  EXPECT_EQ(lookup.At(listed, 0), a->GetComponent<HebingRect>());
  EXPECT_EQ(lookup.At(listed, 2), nullptr);
  // Index 2 is back with b where it last held a, so a result kept from before the list became
  // shorter would be wrong.
  listed.push_back(b);  // longer again
  EXPECT_EQ(lookup.At(listed, 2), b->GetComponent<HebingRect>());
  EXPECT_EQ(lookup.At(listed, 0), a->GetComponent<HebingRect>());
}

}  // namespace
