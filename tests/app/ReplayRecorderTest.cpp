// The replay that window play keeps is written while the game runs: a second's state (the dump, its
// field digests and the chunk's line) is made in the recorder's arena and buffers, so recording costs
// the heap nothing once they have grown, and the text is the same as the JSON library's own.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/DumpArena.h"
#include "app/GameSession.h"
#include "app/JsonText.h"
#include "app/ReplayFile.h"
#include "app/ReplayRecorder.h"
#include "app/ScriptRunner.h"
#include "engine/savestore.h"
#include "scene/SceneData.h"
#include "support/HeapCount.h"
#include "support/ScopedSwitch.h"
#include "support/TempDir.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

GameSession::Options Online(const testsupport::TempDir& dir, uint64_t seed) {
  GameSession::Options o;
  o.assetsDir = FindAssetsDir("/proc/self/exe");
  o.saveDir = dir.path().string();
  o.network = "online";
  o.seed = seed;
  return o;
}

TEST(ReplayRecorderTest, RecordingASecondOfBotPlayAllocatesNothing) {
  testsupport::TempDir dir("ml-recorder-heap");
  const testsupport::QuietStderr quiet;
  GameSession::Options o = Online(dir, 3);
  const std::string file = (dir.path() / "play.replay").string();
  ReplayRecorder recorder(file, 1ull << 30);
  recorder.Prepare(o);
  GameSession session(o);
  SaveStores::Current().SaveBool("Guide", true);
  ASSERT_TRUE(recorder.Attach(session));
  session.Start();
  Bot bot(session);
  // The session calls the recorder itself; here the calls are made by hand, so that only the
  // recorder's own allocations are counted, not the game's.
  session.SetObserver(nullptr, nullptr);
  uint64_t heap = 0;
  int frame = 0;
  const auto play = [&](float seconds, bool count) {
    while (session.world().time() < seconds) {
      recorder.BeforeFrame(session, kFrame);
      bot.Think();
      session.Frame(kFrame);
      const testsupport::HeapCount during;
      // A touch every few frames, as a busy player's.
      if (++frame % 7 == 0) recorder.OnInput(InputKind::Press, Vector2(100.0f, 200.0f));
      recorder.AfterFrame(session);
      if (count) heap += during.count();
    }
  };
  play(5.0f, false);  // the buffers grow to a second's size
  play(40.0f, true);
  EXPECT_EQ(heap, 0u) << "heap allocations over 35 recorded seconds";
  recorder.Finish(session);

  // What was recorded is a whole replay: a chunk for every second, each with the state digested.
  Replay replay;
  std::string problem;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ReadReplay(file, replay, problem, warnings)) << problem;
  ASSERT_GE(replay.chunks.size(), 40u);
  for (size_t i = 1; i < replay.chunks.size(); ++i) {
    EXPECT_TRUE(replay.chunks[i].hash.has_value()) << "chunk " << i;
    EXPECT_GT(replay.chunks[i].fields.size(), 30u) << "chunk " << i;
  }
  size_t events = 0;
  for (const ReplayChunk& c : replay.chunks) events += c.events.size();
  EXPECT_GT(events, 100u);
}

TEST(ReplayRecorderTest, AHeapCountSeesWhatADumpOutsideAnArenaAllocates) {
  // The counter the test above relies on: the same dump made on the heap is seen.
  testsupport::TempDir dir("ml-recorder-count");
  const testsupport::QuietStderr quiet;
  GameSession session(Online(dir, 1));
  session.Start();
  session.RunFor(1.0f);
  const testsupport::HeapCount count;
  const DumpJson dump = DumpState(session);
  EXPECT_GT(count.count(), 20u);
  EXPECT_TRUE(dump.contains("stateHash"));
}

/// Values with every kind of JSON the dump and the replay lines hold.
DumpJson Sample() {
  DumpJson j = DumpJson::object();
  j["time"] = 200.13334377110004;
  j["tiny"] = 1e-7;
  j["huge"] = 1.5e300;
  j["negZero"] = -0.0;
  j["third"] = 1.0 / 3.0;
  j["big"] = std::numeric_limits<int64_t>::min();
  j["unsigned"] = std::numeric_limits<uint64_t>::max();
  j["text"] = "quote \" backslash \\ tab \t newline \n control \x01 é ✓";
  j["long"] = DumpString(300, 'x');
  j["null"] = nullptr;
  j["flag"] = false;
  DumpJson rows = DumpJson::array();
  for (int i = 0; i < 50; ++i) rows.push_back(i % 3 == 0 ? DumpJson("lock") : DumpJson(i * 0.25));
  j["rows"] = std::move(rows);
  j["nested"] = DumpJson::object();
  j["nested"]["empty"] = DumpJson::array();
  j["nested"]["obj"] = DumpJson::object();
  return j;
}

TEST(ReplayRecorderTest, JsonTextIsTheLibrarysOwnText) {
  JsonText text(16);
  const DumpJson j = Sample();
  EXPECT_EQ(text.Of(j), j.dump());
  for (auto it = j.begin(); it != j.end(); ++it) EXPECT_EQ(text.Of(*it), it->dump()) << it.key();
  // Reused: a short text after a long one is not followed by what was left of the long one.
  EXPECT_EQ(text.Of(DumpJson(7)), "7");
}

TEST(ReplayRecorderTest, AValueLargerThanTheArenaGoesToTheHeapAndStaysWhole) {
  const DumpString text = Sample().dump();
  const std::string outside(text.data(), text.size());
  DumpArena arena(512);
  std::string inside;
  {
    DumpArena::Use use(arena);
    DumpJson j = Sample();
    const DumpString made = j.dump();
    inside.assign(made.data(), made.size());
    // Part of it lies on the heap: Forget leaves it to be destroyed as usual (a leak checker sees
    // the difference).
    DumpArena::Forget(std::move(j));
  }
  EXPECT_EQ(inside, outside);
  EXPECT_GT(arena.overflows(), 0u);
  EXPECT_LE(arena.peak(), arena.capacity());
}

TEST(ReplayRecorderTest, AnArenaIsEmptiedWhenItsUseEnds) {
  DumpArena arena(64 * 1024);
  for (int round = 0; round < 3; ++round) {
    const testsupport::HeapCount count;
    {
      DumpArena::Use use(arena);
      DumpJson j = Sample();
      EXPECT_EQ(j["rows"].size(), 50u);
      EXPECT_GT(arena.used(), 0u);
      DumpArena::Forget(std::move(j));
    }
    EXPECT_EQ(arena.used(), 0u);
    // The long string's 300 bytes and the rest fit again each round: nothing reaches the heap.
    EXPECT_EQ(count.count(), 0u) << "round " << round;
  }
  EXPECT_EQ(arena.overflows(), 0u);
}

}  // namespace
