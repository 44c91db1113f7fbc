#pragma once
// The in-play popups: the unlock notice for a tower level reached for the first time, the box popup,
// the chance level-up offer, the offers that lengthen double power, double speed and five-fold money,
// and the coin popup. The offers are modal screens: while one is shown the board takes no touch, and
// closing one frees the board only when no other modal screen is still shown. The unlock notice is not
// modal and appears over anything for 2.5 s (grow 0.5, stay 1.5, shrink 0.5).
//
// Rewarded adverts grant their reward only when watched to the end: the popup records the reward in
// ADSManager::rewardtype and asks for a video; the advert manager calls back GetX2Coin, GetRandomBox4
// or the merge board's chance level-up resolutions. The boost offers grant the longer boost at once
// and then ask for an interstitial.
//
// Where the scene has no popup object for an operation the board calls, the game stays consistent
// without showing anything: the unlock bookkeeping runs, a box gives its free towers at once and the
// chance level-up places the tower paid for.

#include <cstdint>
#include <string_view>

#include "engine/engine.h"

class ParticleSystem;
class TweenScale;
class UILabel;
class UISprite;

class PlayUI final : public Component {
 public:
  static inline PlayUI* _instance = nullptr;

  // --- the unlock notice ---------------------------------------------------------------------
  GameObject* objUnlockTowerParent = nullptr;
  /// Icon of the newly reached level; its picture name is the level number.
  UISprite* sprUnlockTowerShow = nullptr;
  UILabel* lblBuyTowerMoney = nullptr;
  ParticleSystem* psUnlockShowEFX = nullptr;
  TweenScale* twScaleUnlockShow = nullptr;

  // --- the boost offers ----------------------------------------------------------------------
  GameObject* objAdsDoublePowerParent = nullptr;
  GameObject* btnAdsDoublePowerShowADS = nullptr;
  GameObject* btnAdsDoublePowerClose = nullptr;
  GameObject* objAdsDoubleSpeedParent = nullptr;
  GameObject* btnAdsDoubleSpeedShowADS = nullptr;
  GameObject* btnAdsDoubleSpeedClose = nullptr;

  // --- the coin popup ------------------------------------------------------------------------
  GameObject* objGetCoinUIParent = nullptr;
  GameObject* btnCoin1 = nullptr;
  GameObject* btnCoinX2 = nullptr;
  UILabel* lblCoin1 = nullptr;
  UILabel* lblCoinx2 = nullptr;
  /// Caption, background and advert icon of btnCoinX2.
  UILabel* lblFont = nullptr;
  UISprite* sprADSBtnBG = nullptr;
  UISprite* sprADSIcon = nullptr;
  /// Advert buttons' colour with and without a rewarded advert ready (coin and box popups).
  Color ADSReady{0.36f, 0.79f, 0.42f, 1.0f};
  Color ADSNotReady{0.6f, 0.6f, 0.6f, 1.0f};
  /// Coins offered by the open coin popup.
  int64_t lCoin = 0;
  /// Seconds between two offers of the coin popup (0: never offered). It is offered only while the
  /// speed bar is filling, no modal screen is shown and no hazard runs; otherwise that turn is skipped.
  float fCoinPopupEvery = 0.0f;

  // --- the box popup -------------------------------------------------------------------------
  GameObject* objGetBoxUIParent = nullptr;
  GameObject* btnBox1 = nullptr;
  GameObject* btnBoxX4 = nullptr;
  UILabel* lblGetBoxFont = nullptr;
  UISprite* sprGetBoxADSBtnBG = nullptr;
  UISprite* sprGetBoxADSBtnBGWK = nullptr;
  UISprite* sprGetBoxADSIcon = nullptr;

  // --- the chance level-up popup -------------------------------------------------------------
  /// Icons of the level paid for and of the level one higher.
  UISprite* sprNowTower = nullptr;
  UISprite* sprUpLevelTower = nullptr;
  GameObject* objChanceLevelParent = nullptr;
  GameObject* btnAdsTowerLevelup = nullptr;
  GameObject* btnChanceLevelUpBack = nullptr;

  // --- five-fold money -----------------------------------------------------------------------
  /// The screen effect while five-fold money runs.
  ParticleSystem* psMoneyX5 = nullptr;
  GameObject* objMoneyFiveX5Parent = nullptr;
  GameObject* btnMoneyFiveX5ADS = nullptr;
  GameObject* btnMoneyFiveX5Close = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void InitAll() {}
  /// The scene's turn to offer the coin popup.
  void OfferCoinPopup();

  /// A merge made a tower of shown level nNewTowerLevel (2..50), before that level is marked unlocked.
  void CheckAndShowUnlockTower(int32_t nNewTowerLevel);
  void ScaleToZero();
  void CloseUnlockTowerObj();

  void ShowDoublePowerParentADSUI();
  void ShowDoubleSpeedParentADSUI();
  /// Opens the offer to lengthen five-fold money, only when a rewarded advert is ready.
  void ShowMoneyFiveX5UI();
  void PlayMoneyX5EFX();
  /// Five-fold money ended: its effect stops and its offer, if still open, closes.
  void StopMoneyX5EFX();
  /// Closes a boost offer whose boost has ended (nothing when it is not open).
  void CloseOfferIfOpen(GameObject* offer);

  /// A money purchase of level index nNowIndex became the chance level-up offer.
  void SetChanceLevelUI(int32_t nNowIndex);
  /// Opens the box popup (a large box or the box button).
  void SetRandomBox();
  /// One random tower, the content of a small box.
  void Create1RndTower();
  /// Opens the coin popup.
  void SetGetCoin();
  /// Advert rewards: twice the coins offered; four random towers.
  void GetX2Coin();
  void GetRandomBox4();
  /// The chosen level's money price into lblBuyTowerMoney.
  void ShowBuyTowerMoney();

  // Button handlers.
  void OnGet1Coin();
  void OnGetX2Coin();
  void OnGetBox1();
  void OnGetBox4();
  void OnChanceLevelUpTower();
  void OnChanceLevelUpBack();
  void OnAdsDoublePowerShowADS();
  void OnAdsDoublePowerClose();
  void OnAdsDoubleSpeedShowADS();
  void OnAdsDoubleSpeedClose();
  void OnMoneyFiveX5ADS();
  void OnMoneyFiveX5Close();

  /// The open popup ("five", "box", "chance", "power", "speed", "coin"), or null.
  const char* OpenPopup() const;
  /// The root object of a popup kind (the names of OpenPopup), or null.
  GameObject* PopupObject(std::string_view kind) const;
  /// The level the unlock notice shows while it is visible, else 0.
  int32_t noticeLevel() const;

  /// The random-tower range for the highest unlocked index u: lo .. hi - 1 (lo when equal).
  struct Range {
    int32_t lo, hi;
  };
  static Range SmallBoxRange(int32_t u);
  static Range AdvertBoxRange(int32_t u);

 private:
  static void PlaceRandomTowers(Range r, int count);
  void Open(GameObject* popup);
  void Close(GameObject* popup);
  void CloseCoinPopup();
  /// Colours and collider of an advert button as the advert's readiness says.
  void ShowAdvertLook(bool ready, UISprite* bg, UISprite* frame, UISprite* icon, UILabel* caption, GameObject* button);
  void Bind(GameObject* button, void (PlayUI::*handler)());
  int32_t noticeLevel_ = 0;
};
