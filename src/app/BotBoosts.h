#pragma once
// The bot's handling of the boosts and popups: it answers every open popup (the advert choice when an
// advert can be shown, else the free one) and starts a boost as soon as its bar is ready.

class GameSession;

namespace botboosts {
/// One decision; true when it touched something (the bot then waits for the next turn). Without
/// `adverts` every popup gets its choice that shows no advert (the free box, back, one coin, close).
bool Act(GameSession& session, bool adverts = true);
}  // namespace botboosts
