#pragma once
// The bot's handling of the boosts and popups: it answers every open popup (the advert choice when an
// advert can be shown, else the free one) and starts a boost as soon as its bar is ready.

#include <string>

class GameSession;

namespace botboosts {
/// Whether the named `ui:` button takes touches (an advert button is greyed and deaf without an advert).
bool Touchable(const std::string& name);
/// One decision; true when it touched something (the bot then waits for the next turn). Without
/// `adverts` every popup gets its choice that shows no advert (the free box, back, one coin, close).
bool Act(GameSession& session, bool adverts = true);
}  // namespace botboosts
