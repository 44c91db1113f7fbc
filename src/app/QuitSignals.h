#pragma once
// SIGTERM and SIGINT (a session ending, a service stopping the game, Ctrl-C) are the quit
// notification in every mode: the handler only notes the signal, and the session's next frame sends
// the quit (the save-all runs), after which each mode ends as on a quit the game asked for. A second
// signal of the same kind ends the process at once, for a game that cannot get to its next frame.

/// Installs the handlers (once, before the first session starts).
void InstallQuitSignals();
/// True once SIGTERM or SIGINT has arrived.
bool QuitSignalled();
