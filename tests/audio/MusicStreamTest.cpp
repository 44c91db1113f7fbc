// A streamed piece plays exactly the samples of the whole rendered piece, read in any stretches,
// looped or run past its end, holding them as 16-bit mono at the synthesis rate.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/MusicStream.h"
#include "audio/SoundSynth.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "scene/AudioScene.h"
#include "scene/SceneData.h"

namespace {

// Collects the streamed pieces among the clips registered from audio.json. Clips with samples of
// their own have another source or none, so the cast drops them. The two lists grow together, so
// names[k] belongs to pieces[k]. The pointers are borrowed from clips in ClipLibrary and are used
// after the local World is gone, so they hold only while the library keeps those clips.
std::vector<const MusicStream*> GamePieces(std::vector<std::string>& names) {
  std::ifstream in(std::string(ML_SOURCE_ASSETS) + "/audio.json");
  std::stringstream text;
  text << in.rdbuf();
  World w;
  RegisterAudioTemplates(w, SceneData::FromText(text.str(), "audio.json"));
  std::vector<const MusicStream*> pieces;
  for (const std::string& name : ClipLibrary::Names()) {
    const AudioClip* c = ClipLibrary::Get(name);
    if (auto* music = c ? dynamic_cast<const MusicStream*>(c->source.get()) : nullptr) {
      pieces.push_back(music);
      names.push_back(name);
    }
  }
  return pieces;
}

TEST(MusicStream, EveryPieceReadInStretchesEqualsTheWholeRenderedPiece) {
  std::vector<std::string> names;
  const std::vector<const MusicStream*> pieces = GamePieces(names);
  ASSERT_GE(pieces.size(), 2u);
  for (size_t k = 0; k < pieces.size(); ++k) {
    SCOPED_TRACE(names[k]);
    const MusicStream& piece = *pieces[k];
    // Prepare has to come before the reads: a stream not yet synthesised answers with zeros, and
    // each comparison below would fail.
    piece.Prepare();
    const AudioClip whole = SoundSynth::Render(piece.recipe(), piece.rate(), /*withSamples=*/true);
    const AudioClip* streamed = ClipLibrary::Get(names[k]);
    ASSERT_EQ(streamed->sampleFrames(), whole.sampleFrames());
    EXPECT_FALSE(streamed->hasSamples()) << "a piece is never held whole";
    // Stretches of odd sizes, some spanning the mixer's blocks, the last one running past the end.
    const int frames = whole.sampleFrames();
    // Filled with 7 so that a frame Read leaves unwritten past the end is not mistaken for
    // silence. The loop stops once at reaches frames + 2000 and a stretch is at most 5000, so
    // writing ends before frames + 7000, inside the spare 8000.
    std::vector<int16_t> read(static_cast<size_t>(frames) + 8000, int16_t{7});
    const int sizes[] = {1, 37, 1024, 1023, 4096, 5000, 333};
    int at = 0;
    for (size_t i = 0; at < frames + 2000; ++i) {
      const int n = sizes[i % std::size(sizes)];
      piece.Read(at, n, read.data() + at);
      at += n;
    }
    int mismatches = 0, first = -1;
    for (int i = 0; i < frames; ++i)
      if (read[static_cast<size_t>(i)] != whole.samples[static_cast<size_t>(i)] && mismatches++ == 0) first = i;
    EXPECT_EQ(mismatches, 0) << "first difference at frame " << first;
    for (int i = frames; i < at; ++i) ASSERT_EQ(read[static_cast<size_t>(i)], 0) << "silence past the end, frame " << i;
    // Reading again from the start (a loop) gives the start again.
    std::vector<int16_t> again(4096);
    piece.Read(0, 4096, again.data());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.samples.begin()));
    EXPECT_EQ(piece.bytes(), whole.samples.size() * sizeof(int16_t)) << "16-bit mono, nothing more";
  }
}

TEST(MusicStream, IsSilentUntilSynthesisedAndNeverBlocksTheReader) {
  MusicSpec recipe;
  recipe.name = "test piece";
  recipe.bars = 4;
  recipe.progression = {0, 3, 4, 0};
  const auto stream = std::make_shared<MusicStream>(recipe, 8000);
  // Filled with 9, so the zeros below must have been written by Read itself. At 8000 frames a
  // second, the stretch from 4000 to 6000 covers 0.5 to 0.75 s of the piece.
  std::vector<int16_t> out(2000, int16_t{9});
  stream->Read(4000, 2000, out.data());
  EXPECT_FALSE(stream->ready());
  for (int16_t x : out) ASSERT_EQ(x, 0);
  stream->Prepare();
  ASSERT_TRUE(stream->ready());
  stream->Read(4000, 2000, out.data());
  int loud = 0;
  for (int16_t x : out) loud = std::max(loud, std::abs(static_cast<int>(x)));
  EXPECT_GT(loud, 1000) << "the piece sounds once ready";
}

}  // namespace
