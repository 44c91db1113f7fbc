// The main menu's fields in script dumps.

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "core/PlayDatas.h"
#include "save/MyDataManager.h"
#include "screens/MenuUI.h"

namespace {

// Each key is written even with no menu or data object, with 0, false, null or an empty list in
// its place, so dumps keep the same fields.
void AddDump(GameSession&, DumpJson& j) {
  const MenuUI* menu = MenuUI::_instance;
  MyDataManager* data = MyDataManager::_instance;
  j["menuOpen"] = menu && menu->gameObject->activeSelf();
  j["tab"] = MenuUI::TabName(menu ? menu->tabShown() : MenuUI::Tab::None);
  j["levelUpCoin"] = data ? data->GetLevelUpNeedCoin() : 0;
  j["upgrades"] = {data ? data->GetPowerUpgradeLevel() : 0, data ? data->GetSpeedUpgradeLevel() : 0,
                   data ? data->GetOfferUpgradeLevel() : 0};
  // Rounding to four decimals hides float noise: 0.1f widens to 0.100000001..., and comes out as
  // 0.1.
  j["offer"] = std::round(static_cast<double>(PlayDatas::fOffer) * 10000.0) / 10000.0;
  j["volume"] = PlayDatas::bIsVolume;
  j["shadow"] = PlayDatas::bIsShadow;
  DumpJson prices = DumpJson::array();
  int unlockMax = 0;
  for (int k = 0; k < MenuUI::kLevels; ++k) {
    prices.push_back(data ? data->GetLstBuyTowerCoin(k) : 0);
    // Keeps the highest index whose entry is true, gaps ignored: true, false, true gives 2. It
    // stays 0 if none is, and a short list is not read past its end.
    if (data && static_cast<size_t>(k) < data->lstBTowerLockState.size() &&
        data->lstBTowerLockState[static_cast<size_t>(k)])
      unlockMax = k;
  }
  j["coinPrices"] = std::move(prices);
  j["unlockMax"] = unlockMax;
  DumpJson rows = DumpJson::array();
  if (menu)
    for (MenuUI::Row r : menu->rowsShown()) rows.push_back(MenuUI::RowName(r));
  j["menuRows"] = std::move(rows);
  const std::string notice = menu ? menu->noticeShown() : std::string();
  j["menuNotice"] = notice.empty() ? DumpJson() : DumpJson(notice);
}

// Initialising this constant registers the dump, so no other code has to call it.
const bool kRegistered = [] {
  RegisterDumpContributor("menu", AddDump);
  return true;
}();

}  // namespace
