#include "screens/GameGuide.h"

#include "board/DizuoParent.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "core/ModalScreen.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"

namespace {

// The tutorial's clock after the second tap, in seconds of game time: step 3 comes 1.8 s after step 2,
// step 4 5 s after step 3, the end 10 s after step 3 (11.8 s in all).
constexpr float kStep3Delay = 1.8f;
constexpr float kStep4Delay = 5.0f;
constexpr float kEndDelay = 10.0f;
// The gestures: a 1 s slide, then the hand fades for 0.5 s after a 1 s delay; the enlarged hand of
// step 4 fades for 3 s after the same delay.
constexpr float kSlideSeconds = 1.0f;
constexpr float kFadeDelay = 1.0f;
constexpr float kFadeSeconds = 0.5f;
constexpr float kStep4FadeSeconds = 3.0f;
constexpr float kStep4Scale = 1.5f;
/// Step 1 blinks the hand out once a second.
constexpr float kBlinkSeconds = 1.0f;
/// Height above a place's floor that the hand touches (about a tower's middle).
constexpr float kPlaceTouchHeight = 0.6f;

}  // namespace

void GameGuide::Awake() {
  _instance = this;
  RegisterCall("Setp3", [this] { Setp3(); });
  RegisterCall("Setp4", [this] { Setp4(); });
  RegisterCall("EndGuide", [this] { EndGuide(); });
}

void GameGuide::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void GameGuide::Update() {
  if (step_ < 2) return;
  UIPanel* panel = gameObject->GetComponent<UIPanel>();
  if (panel) panel->SetAlpha(ModalScreen::AnyShown(objBuyScreen) ? 0.0f : 1.0f);
}

void GameGuide::StartGuide() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data || data->bIsGuide) {
    step_ = 0;
    gameObject->SetActive(false);
    return;
  }
  if (btnBuyTower) {
    UIButton* b = UIButton::Get(btnBuyTower);
    b->ClearOnClick();
    b->AddOnClick([this](GameObject* obj) { OnBuyTower(obj); });
  }
  nBuyTowerCount = 0;
  nFreeSlot_[0] = nFreeSlot_[1] = -1;
  ModalScreen::BlockBoard();
  Setp1();
}

void GameGuide::Setp1() {
  step_ = 1;
  if (objBuyScreen) objBuyScreen->SetActive(true);
  if (colBuyTower) colBuyTower->SetEnabled(true);
  if (btnBuyTower) btnBuyTower->SetActive(true);
  Vector2 button(0.0f);
  if (btnBuyTower) {
    const Vector4 c = UISystem::LocalToUI(btnBuyTower->transform()) * Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    button = Vector2(c.x, c.y);
  }
  ShowHand(button + vecBuyTapOffset, 1.0f);
  if (twAlpha) {
    twAlpha->from = 1.0f;
    twAlpha->to = 0.0f;
    twAlpha->duration = kBlinkSeconds;
    twAlpha->style = UITweenStyle::Loop;
    twAlpha->ResetToBeginning();
    twAlpha->PlayForward();
  }
}

void GameGuide::OnBuyTower(GameObject* /*obj*/) {
  if (nBuyTowerCount > 1) return;
  nBuyTowerCount += 1;
  if (HebingParent* board = HebingParent::_instance) {
    GameObject* before = board->tranT;
    board->CreateHebingTower(0);
    if (board->tranT != before)
      for (int i = 0; i < MyDataManager::kHebingCount; ++i)
        if (const HebingRect* s = board->Slot(i); s && s->tranInTower == board->tranT)
          nFreeSlot_[nBuyTowerCount - 1] = i;
  }
  if (nBuyTowerCount != 2) return;
  if (twAlpha) {
    twAlpha->SetEnabled(false);
    twAlpha->style = UITweenStyle::Once;
  }
  if (colBuyTower) colBuyTower->SetEnabled(false);
  if (btnBuyTower) btnBuyTower->SetActive(false);
  Setp2();
}

void GameGuide::Setp2() {
  step_ = 2;
  // From here on the board is the player's: the modal screen goes, and with it the block unless
  // another modal screen (the exit dialog, say) is open.
  if (objBuyScreen) {
    objBuyScreen->SetActive(false);
    ModalScreen::ReleaseBoard(objBuyScreen);
  }
  // One new tower onto the other: they merge into a level-2 tower.
  const int from = nFreeSlot_[0] >= 0 ? nFreeSlot_[0] : 0;
  const int to = nFreeSlot_[1] >= 0 ? nFreeSlot_[1] : 1;
  Slide(PlacePoint(false, from), PlacePoint(false, to));
  ShowHint(2);
  Invoke("Setp3", kStep3Delay);
}

void GameGuide::Setp3() {
  step_ = 3;
  // The merged tower onto a firing base: the first free one, where it starts shooting at once.
  const int slot = nFreeSlot_[1] >= 0 ? nFreeSlot_[1] : 1;
  auto isFree = [](int i) {
    const HebingRect* b = DizuoParent::_instance ? DizuoParent::_instance->Base(i) : nullptr;
    return b && !b->tranInTower;
  };
  int base = nSuggestedBase;
  if (!isFree(base))
    for (int i = 0; i < MyDataManager::kDizuoCount; ++i)
      if (isFree(i)) {
        base = i;
        break;
      }
  Slide(PlacePoint(false, slot), PlacePoint(true, base));
  ShowHint(3);
  // Frees the board only where no menu or popup the player opened meanwhile still holds it.
  ModalScreen::ReleaseBoard();
  Invoke("Setp4", kStep4Delay);
  Invoke("EndGuide", kEndDelay);
}

void GameGuide::Setp4() {
  step_ = 4;
  // The enlarged hand over the lanes, where a drag aims the towers.
  ShowHand(CanvasPoint(vecLanePoint, Vector2(0.0f, 160.0f)), kStep4Scale);
  ShowHint(4);
  if (twAlpha) {
    twAlpha->from = 1.0f;
    twAlpha->to = 0.0f;
    twAlpha->duration = kStep4FadeSeconds;
    twAlpha->delay = kFadeDelay;
    twAlpha->style = UITweenStyle::Once;
    twAlpha->ResetToBeginning();
    twAlpha->PlayForward();
  }
}

void GameGuide::EndGuide() {
  step_ = 0;
  if (MyDataManager* data = MyDataManager::_instance) {
    data->SaveGuide();
    data->bIsGuide = true;
  }
  gameObject->SetActive(false);
}

void GameGuide::ShowHand(Vector2 tip, float scale) {
  if (!objHand) return;
  if (twMoveHand) twMoveHand->SetEnabled(false);
  objHand->transform()->SetLocalPosition(Vector3(tip.x, tip.y, 0.0f));
  objHand->transform()->SetLocalScale(Vector3(scale));
  objHand->SetActive(true);
  if (sprHand) sprHand->SetAlpha(1.0f);
}

void GameGuide::ShowHint(int step) {
  if (!lblHint) return;
  lblHint->SetText(strHints[static_cast<size_t>(step - 2)]);
  if (sprHintBack) {
    const Vector2 text = lblHint->printedSize();
    sprHintBack->SetDimensions(text.x + 2.0f * vecHintPadding.x, text.y + 2.0f * vecHintPadding.y);
  }
  lblHint->gameObject->SetActive(true);
}

void GameGuide::Slide(Vector2 from, Vector2 to) {
  ShowHand(from, 1.0f);
  if (twMoveHand) {
    twMoveHand->from = Vector3(from.x, from.y, 0.0f);
    twMoveHand->to = Vector3(to.x, to.y, 0.0f);
    twMoveHand->style = UITweenStyle::Once;
    twMoveHand->duration = kSlideSeconds;
    twMoveHand->delay = 0.0f;
    twMoveHand->ResetToBeginning();
    twMoveHand->PlayForward();
  }
  if (twAlpha) {
    twAlpha->from = 1.0f;
    twAlpha->to = 0.0f;
    twAlpha->delay = kFadeDelay;
    twAlpha->duration = kFadeSeconds;
    twAlpha->style = UITweenStyle::Once;
    twAlpha->ResetToBeginning();
    twAlpha->PlayForward();
  }
}

Vector2 GameGuide::CanvasPoint(const Vector3& world, Vector2 fallback) const {
  const Camera* cam = Camera::main();
  UIRoot* root = UIRoot::Find(gameObject);
  if (!cam || !root) return fallback;
  const Vector3 s = cam->WorldToScreenPoint(world);
  if (s.z <= 0.0f) return fallback;
  return root->ScreenToUI(Vector2(s.x, s.y));
}

Vector2 GameGuide::PlacePoint(bool base, int index) const {
  const HebingRect* place = nullptr;
  if (base && DizuoParent::_instance) place = DizuoParent::_instance->Base(index);
  if (!base && HebingParent::_instance) place = HebingParent::_instance->Slot(index);
  if (!place) return Vector2(0.0f);
  return CanvasPoint(place->transform->position() + Vector3(0.0f, kPlaceTouchHeight, 0.0f), Vector2(0.0f));
}
