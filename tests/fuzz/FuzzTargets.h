#pragma once
// The bodies of the fuzz harnesses, shared by the libFuzzer entry points (tests/fuzz/entry/) and by the
// ordinary test suite, which replays the kept corpora and regression inputs through the same code.
//
// Each target takes one input, runs the game on it in a folder of its own and removes that folder
// before it returns: nothing of one input reaches the next (the save store, the log file, the event
// bus and the current services are all reset). An input the game rejects cleanly (bad scene data, a
// bad script line, an unreadable store set aside) returns normally; a crash, a sanitizer report, an
// uncaught exception or a leak is what the fuzzer finds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

/// The bytes as save.db: `save show`, then the store's open, the play scene built (every InitAll),
/// a few frames, and the quit save-all.
void SaveBytes(const uint8_t* data, size_t size);

/// A store of the game's own schema whose rows are read from the bytes (see SaveRowsInput below), then
/// the play scene built, 30 frames and the quit.
void SaveRows(const uint8_t* data, size_t size);

/// The first byte picks one scene file (modulo their number); the rest replaces its text in a copy of
/// the assets. Then loading, the play scene built and 3 ticks.
void Scene(const uint8_t* data, size_t size);

/// The bytes as a script, run by the script runner on a headless session of a save whose tutorial is
/// done, for at most 240 frames. Returns the runner's exit code when it stopped (2 after a bad line, else 0).
int Script(const uint8_t* data, size_t size);

/// A mutation of a Scene input that byte mutations seldom find: the text after the first byte is
/// parsed as JSON, one value in it is replaced by an edge case (a number beyond double range, a huge
/// or negative size, a value of the wrong type, a deep nesting, a long list), and the document is
/// written back as text. Returns the new size (at most `maxSize`), or 0 when the text is no JSON
/// document or the result would not fit, so that the caller falls back to byte mutations.
size_t MutateSceneJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed);

/// The scene files in the order the first byte of a Scene input picks them.
const std::vector<std::string>& SceneFiles();

/// Row inputs: records of [key length byte][key bytes][type byte][value length, two bytes little-endian]
/// [value bytes], repeated. The type is taken modulo the six store types; an int or long value is read little-endian
/// from its bytes, a list holds one element per 1, 4 or 8 bytes. A key length of 0xFF means "one of the
/// game's own keys", picked by the next byte.
std::string EncodeSaveRow(const std::string& key, int type, const std::string& valueBytes);
/// Writes the rows of a row input into a new store of the game's schema in `saveDir`.
void WriteSaveRows(const uint8_t* data, size_t size, const std::string& saveDir);

}  // namespace fuzz
