#pragma once
// The main menu: one full-screen screen over the play field with three tabs. The tower tab lists the
// 50 tower levels (choose the level the buy button buys, buy one for coins or for a rewarded advert);
// the user tab raises the enemy level for coins, lowers it for an advert and sells the power, speed
// and offer upgrades; the settings tab holds the sound and shadow switches, the earnings-while-away
// option and, where the screen has room, a short how-to-play card.
//
// The scene builds every widget and hands them over in the fields below (per-level arrays hold 50
// entries, entry k for level index k, shown as level k + 1; the choose, coin-buy and advert-buy
// buttons of level index k are named "k + 1"). The menu opens through SetMenuUIAll then
// UIManager::ShowMenuUI, and closes through its back button or the back key. Everything shown is a
// snapshot taken at opening, except the money label, which AddAllMoney keeps current.
//
// A purchase that would place a tower on a full merge board is refused before anything is paid or
// an advert is shown: the board-full notice (`objBoardFull`) plays instead.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/particles.h"

class TweenAlpha;
class TweenColor;
class UILabel;
class UIPanel;
class UIWidget;
class UISlider;
class UISprite;
class UIToggle;

class MenuUI final : public Component {
 public:
  static constexpr int kLevels = 50;
  static constexpr int64_t kMaxEnemyLevel = 30;
  /// Seconds the level-up effect stays after the last enemy level change.
  static constexpr float kLevelUpEffectSeconds = 1.55f;

  /// What the tower list shows for one level.
  enum class Row : uint8_t { Lock, Choose, Coin, Ads };
  /// The row of level index k when h is the highest unlocked index.
  static Row RowFor(int k, int h);
  static const char* RowName(Row r);
  /// The three tabs, in the order of their buttons.
  enum class Tab : uint8_t { Tower, User, Setting, None };
  static const char* TabName(Tab t);

  static inline MenuUI* _instance = nullptr;

  // --- frame and tower tab ---
  GameObject* uiTowerTable = nullptr;
  GameObject* uiUserTable = nullptr;
  GameObject* uiSettingTable = nullptr;
  GameObject* btnTower = nullptr;
  GameObject* btnUser = nullptr;
  GameObject* btnSetting = nullptr;
  GameObject* btnBack = nullptr;
  std::vector<UISlider*> sldSpeed, sldPower;
  std::vector<UISprite*> sprTowerIcon;
  std::vector<UIToggle*> togTab;
  std::vector<UIToggle*> togChoose;
  std::vector<UILabel*> lblNeedMoney;
  std::vector<UILabel*> lblBuyTowerNeedCoin;
  std::vector<GameObject*> objLock;
  std::vector<GameObject*> btnChooseTower, btnCoinBuyTower;
  /// Captions of the choose buttons: `textChosen` on the chosen level's, `textChoose` on the others.
  std::vector<UILabel*> lblChoose;
  std::string textChoose = "Choose";
  std::string textChosen = "Chosen";
  /// The scrolling tower list and its row pitch in list units (row k's centre is k + 0.5 pitches
  /// below the list's top): each opening scrolls the chosen row into view.
  UIPanel* pnlTowerList = nullptr;
  float fRowPitch = 0.0f;
  /// What a tap on a lock says; "{n}" is the level to merge two of. The first is for a locked
  /// level, the second for an unlocked one that only merging gives.
  std::string textLocked = "Merge two level {n} towers to unlock";
  std::string textMergeOnly = "Merge two level {n} towers to get one";
  /// Captions under the lock: of a locked level, and of an unlocked one that only merging gives.
  std::vector<UILabel*> lblLock;
  std::string textLockCaption = "Merge to unlock";
  std::string textMergeOnlyCaption = "Merge only";
  UILabel* lblCoin = nullptr;
  UILabel* lblMoney = nullptr;
  /// The not-enough-coins flash of lblCoin: from red back to the label's colour.
  TweenColor* twCoinColor = nullptr;
  std::vector<GameObject*> btnADSBuyTower;
  std::vector<UISprite*> sprADSBG, sprADSIcon;
  std::vector<UILabel*> lblADS;
  /// Background of an advert button without / with an advert ready; the first is also the greyed
  /// look of every disabled menu button.
  Color colorADSNotReadyBG{0.55f, 0.57f, 0.62f, 1.0f};
  Color colorADSReadyBG{0.27f, 0.75f, 0.42f, 1.0f};
  /// The level index of the tower bought by the last advert offer of the tower list.
  int32_t nADSBuyTowerIndex = 0;

  // --- user tab: enemy level ---
  UISprite* sprDowngrade = nullptr;
  UISprite* sprUpgrade = nullptr;
  UISprite* sprLevelIcon = nullptr;
  UISprite* sprLevelIconBG = nullptr;
  UILabel* lblLevel = nullptr;
  UILabel* lblNeedCoin = nullptr;
  UILabel* lblDowngrade = nullptr;
  UILabel* lblUpgrade = nullptr;
  ParticleSystem* psLevelUp = nullptr;
  GameObject* btnUpgrade = nullptr;
  GameObject* btnDowngrade = nullptr;
  /// Emblem backgrounds of the five enemy level bands (levels 1-6, 7-12, ... 25-30).
  std::array<Color, 5> colLevelBG{};
  /// Pictures of the level-up effect's particles per band (UI atlas names).
  std::array<std::string, 5> sprLevel{};
  int64_t lLevelUpgradeNeedCoin = 2;
  /// The level-up effect's texture-sheet animation, whose first sprite follows the band.
  ParticleSystem::TextureSheetAnimationModule* psTxt = nullptr;

  // --- user tab: upgrade tracks ---
  UILabel* lblPowerAdd = nullptr;
  UILabel* lblSpeedAdd = nullptr;
  UILabel* lblOfferMinus = nullptr;
  UILabel* lblPowerNeedCoin = nullptr;
  UILabel* lblSpeedNeedCoin = nullptr;
  UILabel* lblOfferNeedCoin = nullptr;
  UILabel* lblPowerShow = nullptr;
  UILabel* lblSpeedShow = nullptr;
  UILabel* lblOfferShow = nullptr;
  UISprite* sprPowerB1 = nullptr;
  UISprite* sprPowerB2 = nullptr;
  UISprite* sprSpeedB1 = nullptr;
  UISprite* sprSpeedB2 = nullptr;
  UISprite* sprOfferB1 = nullptr;
  UISprite* sprOfferB2 = nullptr;
  GameObject* btnPowerUp = nullptr;
  GameObject* btnSpeedUp = nullptr;
  GameObject* btnOfferUp = nullptr;
  GameObject* objPowerNeedCoin = nullptr;
  GameObject* objSpeedNeedCoin = nullptr;
  GameObject* objOfferNeedCoin = nullptr;
  int32_t nPowerNeedCoin = 5;
  int32_t nSpeedNeedCoin = 5;
  int32_t nOfferNeedCoin = 5;

  // --- settings tab ---
  GameObject* btnVolume = nullptr;
  GameObject* btnShadow = nullptr;
  GameObject* objVOn = nullptr;
  GameObject* objVOff = nullptr;
  GameObject* objSOn = nullptr;
  GameObject* objSOff = nullptr;
  /// The earnings-while-away switch (an option beyond the game's rules, off by default), stored at
  /// once, and its on and off pictures.
  GameObject* btnAway = nullptr;
  GameObject* objAOn = nullptr;
  GameObject* objAOff = nullptr;

  /// The menu's notice: shown, then faded by its alpha animation. It says that the board is full
  /// (`textBoardFull`) or how a locked row is had.
  GameObject* objBoardFull = nullptr;
  TweenAlpha* twBoardFull = nullptr;
  UILabel* lblBoardFull = nullptr;
  std::string textBoardFull;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  /// Brings every label, bar, toggle and button of the menu up to date before it is shown.
  void SetMenuUIAll();
  /// Money label <- MinifyLong(lAllMoney).
  void ShowMoney();
  /// Coin label <- the stored coins in plain digits.
  void ShowCoin();
  /// Shows the sound switch as PlayDatas::bIsVolume says.
  void ShowVolumeSetting();
  /// Shows the shadow switch as PlayDatas::bIsShadow says.
  void ShowShadowSetting();
  /// Shows the earnings-while-away switch as the store says.
  void ShowAwaySetting();
  /// The reward of the level-down advert: lowers the enemy level by one.
  void DowngradeLevel();

  // Button handlers (each gets the tapped object).
  void OnBack(GameObject* obj);
  void OnTower(GameObject* obj);
  void OnUser(GameObject* obj);
  void OnSetting(GameObject* obj);
  void OnChooseTower(GameObject* obj);
  void OnCoinBuyTower(GameObject* obj);
  void OnADSBuyTower(GameObject* obj);
  void OnUpgrade(GameObject* obj);
  void OnDowngrade(GameObject* obj);
  void OnPowerUpgrade(GameObject* obj);
  void OnSpeedUpgrade(GameObject* obj);
  void OnOfferUpgrade(GameObject* obj);
  void OnVolume(GameObject* obj);
  void OnShadow(GameObject* obj);
  void OnAway(GameObject* obj);
  /// A tap on the lock of level index k: the notice says how that level is had.
  void OnLockedRow(int k);

  /// The row each level showed at the last opening.
  const std::array<Row, kLevels>& rowsShown() const { return rowsShown_; }
  /// The tab shown now (None while the menu is hidden).
  Tab tabShown() const;
  /// The board-full notice is playing.
  bool boardFullShown() const;
  /// The text of the menu's notice while it plays, else empty.
  std::string noticeShown() const;

 private:
  void CloseAllTable();
  void LoadIconState();
  void LoadAdsButtonState();
  void ReToggleChoose();
  void LoadUpgradeUIData();
  void LoadUpgradeData();
  void CloseUpgradedAllObjs();
  void ApplyBand(int64_t level, bool withEffectPicture);
  void PlayLevelUpEffect();
  void CoinFlash();
  void ShowBoardFull();
  void ShowNotice(const std::string& text);
  void ScrollToChosen();
  bool BoardHasRoom() const;
  void Greyed(GameObject* button, std::initializer_list<UISprite*> sprites, UILabel* caption, bool greyed);
  void RewriteCoinPrices();
  /// One purchase of an upgrade track (0 power, 1 speed, 2 offer).
  void BuyTrack(int which);
  void Click();

  std::array<Row, kLevels> rowsShown_{};
  /// SetMenuUIAll ran while the menu was hidden: scroll to the chosen row once it shows.
  bool scrollPending_ = false;
  /// Scene colours of the greyable buttons' faces.
  std::vector<std::pair<UIWidget*, Color>> faceColors_;
};
