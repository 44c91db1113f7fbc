/*
 * Handles adverts, the rating prompt and a menu trip that lowers the enemy level when too many
 * enemies get through. Think returns true when it has claimed the bot's turn, even if it only
 * waited, so the caller makes no board move meanwhile. The trip is a small state machine kept in
 * visit_, where 0 means none is under way.
 */
#include "app/BotAds.h"

#include "ads/ADSManager.h"
#include "app/GameSession.h"
#include "board/BoardTargets.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "engine/ads.h"
#include "engine/rating.h"

bool BotAds::Shown(const std::string& uiName) { return UITarget::Locate(uiName).where == UITarget::Where::Visible; }

bool BotAds::Tap(const std::string& uiName) {
  const UITarget::Place p = UITarget::Locate(uiName);
  if (p.where != UITarget::Where::Visible) return false;
  session_.scripted().Tap(p.screen);
  return true;
}

bool BotAds::AdvertReady() const { return ADSManager::_instance && ADSManager::_instance->GetVideoReady(); }

void BotAds::NoteBreakthroughs() {
  const double now = session_.world().time();
  // A total below the one seen means the counter was restarted, so counting resumes from there
  // without recording anything.
  if (CombatStats::enemiesReachedEnd < breakthroughsSeen_) breakthroughsSeen_ = CombatStats::enemiesReachedEnd;
  // One timestamp per new breakthrough: going from 3 to 5 adds two entries, which later expire
  // together.
  for (; breakthroughsSeen_ < CombatStats::enemiesReachedEnd; ++breakthroughsSeen_) breakthroughs_.push_back(now);
  while (!breakthroughs_.empty() && now - breakthroughs_.front() > kWindow) breakthroughs_.pop_front();
}

bool BotAds::WantsLevelDown() {
  const double now = session_.world().time();
  return watches_ && PlayDatas::lEnemyLevel > 0 && now - lastLevelDown_ > kLevelDownCooldown &&
         static_cast<int>(breakthroughs_.size()) >= kBreakthroughs && AdvertReady();
}

bool BotAds::LevelDownVisit() {
  const double now = session_.world().time();
  // Advances only when the button could be tapped. Until then it keeps the turn and retries on
  // each call, up to the timeout.
  const auto step = [&](const std::string& target, int next) {
    if (Tap(target)) {
      visit_ = next;
      stepStarted_ = now;
      return true;
    }
    if (now - stepStarted_ > kStepTimeout) {
      // The button never showed: leave the menu if it is open and try again after the cooldown.
      visit_ = Shown("menu/back") ? 4 : 0;
      stepStarted_ = now;
    }
    return true;
  };
  switch (visit_) {
    case 1: return step("menu/tab/user", 2);
    case 2:
      if (!AdvertReady()) {
        visit_ = 4;
        return true;
      }
      // Set before the tap is known to work, so a failed attempt also starts the cooldown.
      lastLevelDown_ = now;
      return step("menu/leveldown", 3);
    case 3:
    case 4:
      if (Tap("menu/back") || now - stepStarted_ > kStepTimeout) visit_ = 0;
      return true;
    default: return false;
  }
}

bool BotAds::Think() {
  NoteBreakthroughs();
  // An advert on screen: watch it to the end, then close it.
  if (const AdPresentation* p = Ads::Current().presentation()) {
    // An interstitial may go as soon as it is closable; other formats wait for the reward, which
    // closing early could forfeit.
    if (p->closable && (p->format == AdFormat::Interstitial || p->rewardEarned)) Tap("ad/close");
    return true;
  }
  if (Rating::Current().promptShowing()) {
    Tap("rating/later");
    return true;
  }
  if (visit_ != 0) return LevelDownVisit();
  if (!PlayDatas::bIsOpenUI && WantsLevelDown()) {
    Vector2 menu;
    if (!BoardTargets::ScreenPoint(session_.world(), session_.camera(), "menu", menu)) return false;
    session_.scripted().Tap(menu);
    visit_ = 1;
    stepStarted_ = session_.world().time();
    return true;
  }
  return false;
}
