#include "screens/PlayUI.h"

#include "ads/ADSManager.h"
#include "combat/EnemyCreater.h"
#include "platform/particles.h"

void PlayUI::PlaceRandomTowers(int32_t lo, int32_t hi, int count) {
  for (int i = 0; i < count; ++i) {
    const int32_t level = lo == hi ? lo : Random::Range(lo, hi);
    if (HebingParent::_instance) HebingParent::_instance->CreateRandomTower(level);
  }
}

void PlayUI::ResetSpecialEnemyChances() {
  if (EnemyCreater::_instance) EnemyCreater::_instance->ResetCreateSPEnemyChance();
}

void PlayUI::SetRandomBox() {
  // The random box opens as its free button would.
  OnGetBox1();
}

void PlayUI::OnGetBox1() {
  const int32_t u = PlayDatas::nUnlockMaxTowerIndex;
  PlaceRandomTowers(Clamp(u - 12), Clamp(u - 6), 2);
}

void PlayUI::GetRandomBox4() {
  const int32_t u = PlayDatas::nUnlockMaxTowerIndex;
  PlaceRandomTowers(Clamp(u - 8), Clamp(u - 5), 4);
}

void PlayUI::PlayMoneyX5EFX() {
  if (psMoneyX5) psMoneyX5->Play(true);
}

void PlayUI::StopMoneyX5EFX() {
  if (psMoneyX5) psMoneyX5->Stop(true);
}

void PlayUI::ShowMoneyFiveX5UI() {
  if (!objMoneyFiveX5Parent) return;
  if (!ADSManager::_instance || !ADSManager::_instance->GetVideoReady()) return;
  PlayDatas::bIsOpenUI = true;
  objMoneyFiveX5Parent->SetActive(true);
}
