/*
 * Keeps the dialog in step with the rating service. The service owns the state: both buttons hand
 * over an answer and then show whatever it reports, while `Update` catches changes made elsewhere.
 */
#include "ads/RatingPrompt.h"

#include "core/ModalScreen.h"
#include "engine/rating.h"
#include "engine/ui.h"

void RatingPrompt::Awake() {
  if (btnRate)
    UIButton::Get(btnRate)->AddOnClick([this](GameObject*) {
      Rating::Current().Answer(RatingService::Choice::Rate);
      Show(Rating::Current().promptShowing());
    });
  if (btnLater)
    UIButton::Get(btnLater)->AddOnClick([this](GameObject*) {
      Rating::Current().Answer(RatingService::Choice::Later);
      Show(Rating::Current().promptShowing());
    });
}

void RatingPrompt::Update() {
  const bool waiting = Rating::Current().promptShowing();
  if (waiting != shown()) Show(waiting);
}

void RatingPrompt::Show(bool on) {
  // Blocking and releasing the board happen only on a real change.
  if (!objDialog || objDialog->activeSelf() == on) return;
  objDialog->SetActive(on);
  if (on) ModalScreen::BlockBoard();
  else ModalScreen::ReleaseBoard(objDialog);
}
