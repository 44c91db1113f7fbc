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

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/engine.h"
#include "screens/PopupRegistry.h"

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

  // --- the offer popups (screens/PopupRegistry) ----------------------------------------------
  /// A popup's objects: its root, its two buttons, and the parts of its advert button that show
  /// whether a rewarded video is ready (any may be null). The scene builder fills them; PlayUI finds
  /// them by the popup's key and routes the buttons to the presses of its table entry.
  struct PopupParts {
    GameObject* root = nullptr;
    GameObject* advert = nullptr;
    GameObject* other = nullptr;
    UISprite* advertBack = nullptr;
    UISprite* advertFrame = nullptr;
    UISprite* advertIcon = nullptr;
    UILabel* advertCaption = nullptr;
  };
  PopupParts& Parts(const PopupKind& popup);
  /// The parts of a popup kind, or null for a key the table does not list.
  const PopupParts* Parts(std::string_view kind) const;
  /// Advert buttons' colour with and without a rewarded advert ready (coin and box popups).
  Color ADSReady{0.36f, 0.79f, 0.42f, 1.0f};
  Color ADSNotReady{0.6f, 0.6f, 0.6f, 1.0f};

  // --- the coin popup ------------------------------------------------------------------------
  UILabel* lblCoin1 = nullptr;
  UILabel* lblCoinx2 = nullptr;
  /// Coins offered by the open coin popup.
  int64_t lCoin = 0;
  /// Seconds between two offers of the coin popup (0: never offered). It is offered only while the
  /// speed bar is filling, no modal screen is shown and no hazard runs; otherwise that turn is skipped.
  float fCoinPopupEvery = 0.0f;

  // --- the chance level-up popup -------------------------------------------------------------
  /// Icons of the level paid for and of the level one higher.
  UISprite* sprNowTower = nullptr;
  UISprite* sprUpLevelTower = nullptr;

  // --- five-fold money -----------------------------------------------------------------------
  /// The screen effect while five-fold money runs.
  ParticleSystem* psMoneyX5 = nullptr;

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
  /// Closes an offer whose boost has ended (nothing when it is not open).
  void CloseOfferIfOpen(std::string_view kind);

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

  // The presses of the popups' buttons that do more than close the popup (see PopupRegistry).
  void OnGet1Coin();
  void OnGetX2Coin();
  void OnGetBox1();
  void OnGetBox4();
  void OnChanceLevelUpTower();
  void OnChanceLevelUpBack();
  void OnAdsDoublePowerShowADS();
  void OnAdsDoubleSpeedShowADS();
  void OnMoneyFiveX5ADS();

  /// Shows a popup (the board takes no touch meanwhile when it is modal) / hides it again.
  void Open(const PopupKind& popup);
  void Close(const PopupKind& popup);
  /// Colours and collider of a popup's advert button as the advert's readiness says.
  void ShowAdvertLook(const PopupKind& popup, bool ready);

  /// The key of the open popup (see PopupRegistry::OpenOn), or null.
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
  void CloseCoinPopup();
  /// The root of the popup of that key, or null when it is not built.
  GameObject* Root(std::string_view kind) const;
  void Bind(GameObject* button, const PopupKind& popup, const PopupKind::Button& press);
  std::array<PopupParts, PopupRegistry::kCount> popups_{};
  int32_t noticeLevel_ = 0;
};
