#pragma once
// Every in-play offer popup, described once: its key (in popups.json, dumps, reports and its buttons'
// `ui:` names), its scene object, whether it blocks the board, its two buttons and what pressing each
// does, the advert reward at stake and what the advert's outcome grants, and the button the bot
// presses. The scene builder, PlayUI (which finds a popup's objects and routes its buttons by its
// key), the advert routing, the bot, dumps and reports all read this table. Adding a popup: its block
// in assets/popups.json and its entry here; a popup of an icon, a message, a close button and an
// advert button needs nothing else (the generic presses below).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ads/ADSManager.h"
#include "boosts/BoostStats.h"

class PlayUI;

struct PopupKind {
  /// How the bot answers the popup.
  enum class BotChoice {
    Advert,                ///< the advert button, always (the boost offers grant the longer boost at once)
    AdvertWhenTouchable,   ///< the advert button when it takes touches, else the other one
    AdvertWhenVideoReady,  ///< the advert button when a rewarded video is ready, else the other one
  };
  /// What a button does when pressed, given the popup it belongs to.
  using Press = void (*)(PlayUI& ui, const PopupKind& popup);
  /// A button: the last part of its `ui:` name ("popup/<kind>/<name>") and its press.
  struct Button {
    const char* name;
    Press press;
  };
  /// What a rewarded video's outcome calls: the granting operation's name and the call itself.
  struct Grant {
    const char* operation = nullptr;
    void (*grant)() = nullptr;
  };

  const char* kind;
  const char* objectName;
  bool modal;
  /// Opens over another popup (so it is the one on top when both are shown).
  bool overOthers;
  Button advert;
  Button other;
  BotChoice bot;
  /// The reward recorded in ADSManager::rewardtype before the popup asks for a video.
  ADSManager::rewardType reward;
  /// Granted when the video was watched to the end; the boost offers grant at once and need none.
  Grant completed;
  /// Still run when the video was skipped.
  Grant skipped;
};

class PopupRegistry {
 public:
  static constexpr size_t kCount = 6;
  static_assert(kCount <= BoostStats::popups.size(), "the tallies of the opened popups need room for each");
  /// In the order of the reports' and the sim's popup counts.
  static const std::array<PopupKind, kCount>& All();
  /// The popup of that key, or null.
  static const PopupKind* Find(std::string_view kind);
  /// The index of a popup in All(), or kCount.
  static size_t IndexOf(const PopupKind& popup);
  /// "popup/<kind>/<button>", the name scripts touch as "ui:popup/...".
  static std::string UIName(const PopupKind& popup, const PopupKind::Button& button);
  /// The popup shown on top now, or null: one that opens over others first, then in table order.
  static const PopupKind* OpenOn(const PlayUI& ui);

  /// Presses any popup may use: closes it; closes it and asks for a rewarded video of its reward
  /// (while no video is ready the popup stays open with its advert button greyed).
  static void Close(PlayUI& ui, const PopupKind& popup);
  static void CloseAndAskRewarded(PlayUI& ui, const PopupKind& popup);
};
