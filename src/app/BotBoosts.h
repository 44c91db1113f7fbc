#pragma once
// The bot's handling of the boosts and popups: it answers every open popup (the advert choice when an
// advert can be shown, else the free one) and starts a boost as soon as its bar is ready.

class GameSession;

namespace botboosts {
/// One decision; true when it touched something (the bot then waits for the next turn).
bool Act(GameSession& session);
}  // namespace botboosts
