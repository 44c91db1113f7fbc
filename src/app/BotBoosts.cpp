/*
 * Makes one decision per call and queues at most one tap for it. An open popup comes first: Answer
 * turns its registry entry into a button name, and TapUI taps that button if it is visible. With
 * no popup and no blocking flag set, a ready boost bar is tapped through TapBoard. Nothing is
 * remembered between calls, so a tap that could not be placed is simply decided afresh next time.
 */
#include "app/BotBoosts.h"

#include <string>

#include "ads/ADSManager.h"
#include "app/GameSession.h"
#include "board/BoardTargets.h"
#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "engine/ui.h"
#include "screens/PlayUI.h"
#include "screens/PopupRegistry.h"

namespace botboosts {
namespace {

bool AdvertReady() { return ADSManager::_instance && ADSManager::_instance->GetVideoReady(); }

bool TapUI(GameSession& s, const std::string& name) {
  const UITarget::Place p = UITarget::Locate(name);
  if (p.where != UITarget::Where::Visible) return false;
  s.scripted().Tap(p.screen);
  return true;
}

bool TapBoard(GameSession& s, const char* target) {
  Vector2 p;
  if (!BoardTargets::ScreenPoint(s.world(), s.camera(), target, p)) return false;
  s.scripted().Tap(p);
  return true;
}

/// The button to press in the open popup.
std::string Answer(const PopupKind& popup, bool adverts) {
  const std::string advert = PopupRegistry::UIName(popup, popup.advert);
  const std::string other = PopupRegistry::UIName(popup, popup.other);
  if (!adverts) return other;
  switch (popup.bot) {
    case PopupKind::BotChoice::Advert: return advert;
    // Tests the button itself, while the next case asks the advert manager, whatever state the
    // button is in.
    case PopupKind::BotChoice::AdvertWhenTouchable: return Touchable(advert) ? advert : other;
    case PopupKind::BotChoice::AdvertWhenVideoReady: return AdvertReady() ? advert : other;
  }
  return advert;
}

}  // namespace

// A name without a target, or a target without a collider, counts as not touchable.
bool Touchable(const std::string& name) {
  UITarget* t = UITarget::Find(name);
  const UIBoxCollider* c = t ? t->gameObject->GetComponent<UIBoxCollider>() : nullptr;
  return c && c->enabled();
}

bool Act(GameSession& session, bool adverts) {
  // An open popup ends the decision even when its button cannot be tapped, so no boost is started
  // beneath it.
  if (const PlayUI* ui = PlayUI::_instance)
    if (const PopupKind* popup = PopupRegistry::OpenOn(*ui)) return TapUI(session, Answer(*popup, adverts));
  if (PlayDatas::bIsOpenUI || PlayDatas::bIsOpenCantBuyTowerUI || PlayDatas::bIsShowRandomDel) return false;
  // With both bars ready power is tapped now, and speed has to wait for a later call.
  if (DoublePowerPrg::_instance && DoublePowerPrg::_instance->state() == DoublePowerPrg::State::Ready)
    return TapBoard(session, "bar:power");
  if (DoubleSpeedPrg::_instance && DoubleSpeedPrg::_instance->state() == DoubleSpeedPrg::State::Ready)
    return TapBoard(session, "bar:speed");
  return false;
}

}  // namespace botboosts
