/*
 * Checks a running game's state and describes what is broken as text. Simple ranges and list
 * lengths come first, then each place on the board, and last the lists to be saved are compared
 * with what the board shows. Failures are collected, so one result can name several; the check
 * ends early just where going on would read through a null pointer or past a list's end.
 */
#include "support/Invariants.h"

#include <set>

#include "board/BoardTargets.h"
#include "board/HebingRect.h"
#include "core/PlayDatas.h"
#include "save/MyDataManager.h"

namespace reliability {

namespace {
// Turns a place's content into its saved form: a tower of level 1 becomes 0 and level 50 becomes
// 49. Zero, negative content and a missing place become -1.
int32_t SavedEntry(const HebingRect* place) {
  const int content = place ? BoardTargets::Content(place) : 0;
  return content > 0 ? content - 1 : -1;
}
}  // namespace

Board BoardNow() {
  Board b;
  for (int i = 0; i < 10; ++i) b.slots.push_back(SavedEntry(BoardTargets::Slot(i)));
  for (int i = 0; i < 5; ++i) b.bases.push_back(SavedEntry(BoardTargets::Base(i)));
  return b;
}

std::string CheckPlayState() {
  std::string bad;
  auto fail = [&bad](const std::string& s) { bad += s + "; "; };
  const MyDataManager* data = MyDataManager::_instance;
  // Everything below reads through this pointer, so there is nothing more to check without it.
  if (!data) return "no save-store component";
  if (PlayDatas::lAllMoney < 0 || PlayDatas::lAllMoney > PlayDatas::lMaxLongValue)
    fail("money " + std::to_string(PlayDatas::lAllMoney));
  if (data->GetCoin() < 0) fail("coins " + std::to_string(data->GetCoin()));
  if (data->lstNHebingTowerIndex.size() < 10)
    fail("merge-slot list of " + std::to_string(data->lstNHebingTowerIndex.size()));
  if (data->lstNDizuoTowerIndex.size() < 5) fail("base list of " + std::to_string(data->lstNDizuoTowerIndex.size()));
  if (data->lstLBuyTowerMoney.size() < 50) fail("money price list too short");
  if (data->lstNBuyTowerCoin.size() < 50) fail("coin price list too short");
  // The level 1 entry is read in the else branch, where the list is known not to be empty.
  if (data->lstBTowerLockState.size() < 50) fail("lock list too short");
  else if (!data->lstBTowerLockState[0]) fail("level 1 locked");
  if (PlayDatas::nChooseTowerIndex < 0 || PlayDatas::nChooseTowerIndex > 49)
    fail("chosen " + std::to_string(PlayDatas::nChooseTowerIndex));
  if (PlayDatas::nUnlockMaxTowerIndex < 0 || PlayDatas::nUnlockMaxTowerIndex > 49)
    fail("unlocked max " + std::to_string(PlayDatas::nUnlockMaxTowerIndex));
  const int64_t level = data->GetEnemyLevel();
  if (level < 0 || level > 30) fail("enemy level " + std::to_string(level));
  if (data->GetEnemyHealt() < 1) fail("enemy health " + std::to_string(data->GetEnemyHealt()));
  for (const int32_t up : {PlayDatas::nPowerUpLevel, PlayDatas::nSpeedUpLevel, PlayDatas::nOfferUpLevel})
    if (up < 0 || up > 25) fail("upgrade level " + std::to_string(up));
  // The second bound keeps a short list, already reported above, from being read past its end.
  for (size_t k = 0; k < 50 && k < data->lstLBuyTowerMoney.size(); ++k)
    if (data->lstLBuyTowerMoney[k] < 1 || data->lstLBuyTowerMoney[k] > PlayDatas::lMaxLongValue)
      fail("money price " + std::to_string(data->lstLBuyTowerMoney[k]));

  // Holds each tower met so far; insert reports false when the same tower turns up on a second
  // place.
  std::set<const GameObject*> towers;
  // One index covers both kinds of place: 0 to 9 are slots and 10 to 14 are bases, so 12 is base
  // 2.
  for (int i = 0; i < 15; ++i) {
    const HebingRect* place = i < 10 ? BoardTargets::Slot(i) : BoardTargets::Base(i - 10);
    if (!place) {
      fail("place " + std::to_string(i) + " missing");
      continue;
    }
    const int content = BoardTargets::Content(place);
    if (content < -1 || content > 50) fail("place " + std::to_string(i) + " holds " + std::to_string(content));
    if (place->tranInTower && !towers.insert(place->tranInTower).second)
      fail("one tower on two places (place " + std::to_string(i) + ")");
  }
  // Short lists are already in the report, and the comparisons below index them directly.
  if (data->lstNHebingTowerIndex.size() < 10 || data->lstNDizuoTowerIndex.size() < 5) return bad;
  const Board board = BoardNow();
  // A slot showing a level 3 tower must have 2 in the list, and an empty one -1.
  for (size_t i = 0; i < 10; ++i)
    if (data->lstNHebingTowerIndex[i] != board.slots[i])
      fail("slot " + std::to_string(i) + " shows " + std::to_string(board.slots[i]) + " but would be saved as " +
           std::to_string(data->lstNHebingTowerIndex[i]));
  for (size_t i = 0; i < 5; ++i)
    if (data->lstNDizuoTowerIndex[i] != board.bases[i])
      fail("base " + std::to_string(i) + " shows " + std::to_string(board.bases[i]) + " but would be saved as " +
           std::to_string(data->lstNDizuoTowerIndex[i]));
  return bad;
}

}  // namespace reliability
