/*
 * Tracks the modal screens between Awake and OnDestroy and derives the board flag from that list.
 */
#include "core/ModalScreen.h"

#include <algorithm>

#include "core/PlayDatas.h"

namespace {

std::vector<ModalScreen*>& Live() {
  static std::vector<ModalScreen*> list;
  return list;
}

}  // namespace

void ModalScreen::Awake() { Live().push_back(this); }

void ModalScreen::OnDestroy() {
  auto& l = Live();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

bool ModalScreen::AnyShown(const GameObject* except) {
  // Skipping `except` lets a closing screen release the board while its own object is still
  // active.
  for (const ModalScreen* m : Live())
    if (m->gameObject != except && m->gameObject->activeInHierarchy()) return true;
  return false;
}

void ModalScreen::BlockBoard() { PlayDatas::bIsOpenUI = true; }

void ModalScreen::ReleaseBoard(const GameObject* closing) { PlayDatas::bIsOpenUI = AnyShown(closing); }
