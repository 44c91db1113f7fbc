#pragma once
// The page around the game in a browser: its frame loop, its storage, its network state and what it
// shows beside the canvas. The page's own script (web/page.js) prepares the module's file system
// before the game starts: the save folder is mounted from the browser's storage (IndexedDB) and filled
// from it, or marked refused when the browser keeps nothing (private mode, quota, storage blocked).
//
//   WebPage::RunLoop(&Frame, &state);   // Frame(&state) once per display refresh, from here on
//   WebPage::SyncSaves();               // after a save-all: the save folder goes to the browser's storage

#include <cstddef>
#include <cstdint>
#include <string>

namespace WebPage {

/// The folder that the page mounts from the browser's storage: the save store, analytics and rating.
inline constexpr const char* kSaveDir = "/save";

/// Calls `frame(arg)` once per display refresh (the browser's animation frame) from now on. Returns
/// at once; the game lives on in the page's event loop.
void RunLoop(void (*frame)(void*), void* arg);
/// Stops calling the frame function.
void StopLoop();

/// The browser's answer to whether it is online (navigator.onLine, kept by its online/offline events).
bool Online();
/// False when the browser refused its storage: the save folder then lives only as long as the page.
bool StorageKept();
/// Writes what changed in the save folder to the browser's storage: the write is handed to the
/// browser before this returns and commits a moment later. Nothing when the storage was refused.
void SyncSaves();
/// True while the browser refuses the save folder's writes (quota, a storage error) that it took at
/// the start: what the game saved is kept in the module's memory until a later write goes through.
bool SaveWritesFailing();
/// How many writes of the save folder the browser has refused since the page started.
int64_t SaveWriteFailures();
/// A fingerprint of the save folder's files (names, sizes, modification times): a change means that
/// something was saved since the last fingerprint.
uint64_t SaveFolderFingerprint();

/// The module's memory in bytes. It grows as the heap needs and never shrinks: this is its peak.
size_t MemoryBytes();

/// Where the page puts the atlases it kept from an earlier visit of this build (see PaintedAtlases),
/// and where the game leaves them after painting them.
inline constexpr const char* kPaintedAtlasesFile = "/painted/atlases.bin";
/// Hands the atlases just written to kPaintedAtlasesFile to the page, which keeps them for the next
/// visit of this build.
void KeepPaintedAtlases();

/// Sends the back key into the game's event queue, as the phone's back button does.
void PushBackKey();

/// Tells the page the game's state ("loading", "play", "ended", "failed") and, once ended by a
/// script, its exit code; the page's test hooks read it.
void ReportState(const char* state, int exitCode = 0);
/// Milliseconds since navigation began (performance.now()), for start-up measurements.
double MsSinceNavigation();
/// Notes the first play frame on the page (window.mergelanes.firstPlayFrameMs).
void MarkFirstPlayFrame();
/// Notes when a step of the start was done (window.mergelanes.times[step], ms since navigation).
void Mark(const char* step);
/// One line of a script's output (its dumps) for the page's test hooks, and the console.
void PublishLine(const std::string& line);
/// Shows the end card: the game has saved and ended; a button on it starts a new game in the page.
void ShowEndCard();

}  // namespace WebPage
