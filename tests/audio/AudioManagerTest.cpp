/*
 * Checks how game sounds and music start, overlap, fade and end, using simulated time on a
 * headless backend. The fixture builds a new world for each test from the real audio.json, with a
 * save manager for the sound switch and a fixed random seed. Tests call the manager or a sound
 * component, tick the world by hand, and then compare the manager's counters, the pool's spawned
 * counts and the sources still playing. These can differ: a player whose clip has ended still
 * counts as spawned until it returns to the pool.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/DelBulletAudio.h"
#include "audio/Music.h"
#include "audio/MyAudioManager.h"
#include "audio/UISound.h"
#include "core/PoolNames.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "platform/headless/HeadlessAudio.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "scene/AudioScene.h"
#include "scene/SceneData.h"
#include "support/LogCapture.h"

namespace {

// 1/64 is exact in binary, so adding up frames brings no rounding error and a test can place a
// check one frame before or after an event.
constexpr float kDt = 1.0f / 64.0f;

void Frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.Tick(kDt);
}
// Rounds to the nearest whole frame: 0.625 s is 40 frames, and 0.3 s (19.2 frames) becomes 19.
void Seconds(World& w, float s) { Frames(w, static_cast<int>(s / kDt + 0.5f)); }

// Reads the real asset, so tests that use its clips or volumes follow changes made there. If the
// file cannot be opened, the text is empty.
std::string AudioJson() {
  std::ifstream in(std::string(ML_SOURCE_ASSETS) + "/audio.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Sources of live players of one template that are sounding now.
std::vector<AudioSource*> Sounding(World& w, const std::string& templateName) {
  std::vector<AudioSource*> out;
  w.ForEachObject([&](GameObject* g) {
    // Players that went back to the pool are inactive and are skipped here.
    if (g->name != templateName || !g->activeInHierarchy()) return;
    if (auto* s = g->GetComponent<AudioSource>(); s && s->isPlaying()) out.push_back(s);
  });
  return out;
}

/// A play scene's sound part on the headless backend, with a save manager for the sound switch.
struct SoundScene : ::testing::Test {
  void SetUp() override {
    // Set before any object exists, so that the sources built below find the headless backend.
    Audio::SetBackend(std::make_unique<HeadlessAudio>());
    // A fixed seed makes the random clip choices repeat from run to run.
    Random::InitState(2024);
    data = w.CreateGameObject("MyDataManager")->AddComponent<MyDataManager>();
    BuildAudioScene(w, SceneData::FromText(AudioJson(), "audio.json"));
    m = MyAudioManager::_instance;
    pool = Pools::Find(PoolNames::POOL);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(pool, nullptr);
    m->CancelInvoke();  // the scene's own music start; tests start music themselves
  }
  // Runs before the fixture's members are destroyed, so `w` is still alive when the backend is
  // taken away.
  void TearDown() override { Audio::SetBackend(nullptr); }

  World w;
  // These three are borrowed pointers; the fixture never deletes them.
  MyDataManager* data = nullptr;
  MyAudioManager* m = nullptr;
  Pool* pool = nullptr;
  // The test clips have a length but no samples, which is enough for timing. A counted player
  // returns 0.1 s after its clip ends: after 1.1 s with `second`, after 0.4 s with `shortClip`.
  AudioClip second = AudioClip::LengthOnly("second", 1.0f);
  AudioClip shortClip = AudioClip::LengthOnly("short", 0.3f);
};

}  // namespace

TEST_F(SoundScene, WithSoundOffNothingIsSpawnedAndNoCounterMoves) {
  data->bVolume = false;
  for (int i = 0; i < 3; ++i) {
    m->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, m->audioCoinDrop);
    m->Spawn2DAudioNoloopOfVolume(PoolNames::AudioNoLoop, m->audioMoneyMoveEnd, 0.2f);
    m->Spawn2DAudioNoloopAutoMute(PoolNames::AudioNoLoop, m->audioTowerCrash);
    m->SpawnBulletAudio(PoolNames::AudioBullet);
    m->SpawnEnemyBehitAudio(PoolNames::AudioEnemyBehit);
    m->SpawnEnemyDestoryAudio(PoolNames::AudioEnemyDestory);
  }
  m->PlayMainBGM();
  for (const std::string& t :
       {PoolNames::AudioNoLoop, PoolNames::AudioBullet, PoolNames::AudioEnemyBehit, PoolNames::AudioEnemyDestory})
    EXPECT_EQ(pool->SpawnedCount(t), 0) << t;
  EXPECT_EQ(m->nBulletAuidoNum, 0);
  EXPECT_EQ(m->nEnemyBehitNum, 0);
  EXPECT_EQ(m->nEnemyDestoryNum, 0);
  EXPECT_FALSE(m->audioBGM->isPlaying());
  // No later piece may be queued either, or music would be waiting to start although the sound is
  // off.
  EXPECT_FALSE(m->IsInvoking("PlayMainBGM"));
}

// The first shot starts at 0 s. Of the ten fired at 0.5 s, nine fit under the cap of 10 and the
// last is dropped. At 1.125 s only the first player, due at 1.1 s, has returned, as the others are
// due at 1.6 s, so exactly one more shot fits.
TEST_F(SoundScene, TheEleventhShotIsDroppedUntilAPlayerComesBack) {
  m->audioBullet = &second;
  m->SpawnBulletAudio(PoolNames::AudioBullet);
  Seconds(w, 0.5f);
  for (int i = 0; i < 10; ++i) m->SpawnBulletAudio(PoolNames::AudioBullet);  // the last one is over the cap
  EXPECT_EQ(m->nBulletAuidoNum, 10);
  EXPECT_EQ(pool->SpawnedCount(PoolNames::AudioBullet), 10);
  EXPECT_EQ(Sounding(w, PoolNames::AudioBullet).size(), 10u);
  Seconds(w, 0.625f);  // the first player went back at 1.1 s
  EXPECT_EQ(m->nBulletAuidoNum, 9);
  m->SpawnBulletAudio(PoolNames::AudioBullet);
  EXPECT_EQ(m->nBulletAuidoNum, 10);
  EXPECT_EQ(pool->SpawnedCount(PoolNames::AudioBullet), 10);
}

TEST_F(SoundScene, AShotPlayerGoesBackClipLengthPlusATenthLater) {
  // With a 0.3 s clip the return is due at 0.4 s, which falls between frame 25 and frame 26.
  m->audioBullet = &shortClip;
  m->SpawnBulletAudio(PoolNames::AudioBullet);
  ASSERT_EQ(m->nBulletAuidoNum, 1);
  Frames(w, 25);  // 0.390625 s
  EXPECT_EQ(pool->SpawnedCount(PoolNames::AudioBullet), 1);
  EXPECT_EQ(m->nBulletAuidoNum, 1);
  EXPECT_TRUE(Sounding(w, PoolNames::AudioBullet).empty());  // the clip itself ended at 0.3 s
  Frames(w, 1);                                              // 0.40625 s
  EXPECT_EQ(pool->SpawnedCount(PoolNames::AudioBullet), 0);
  EXPECT_EQ(m->nBulletAuidoNum, 0);
}

TEST_F(SoundScene, HitAndKillSoundsHaveTheirOwnCaps) {
  // Holds the spawn method and its counter as member pointers, so one loop can run the same check
  // on all three kinds of sound.
  struct Case {
    const std::string* tmpl;
    std::function<void(MyAudioManager*, const std::string&)> spawn;
    int32_t MyAudioManager::*counter;
    int cap;
  };
  const Case cases[] = {
      {&PoolNames::AudioEnemyBehit, &MyAudioManager::SpawnEnemyBehitAudio, &MyAudioManager::nEnemyBehitNum, 15},
      {&PoolNames::AudioEnemyDestory, &MyAudioManager::SpawnEnemyDestoryAudio, &MyAudioManager::nEnemyDestoryNum, 7},
      {&PoolNames::AudioBullet, &MyAudioManager::SpawnBulletAudio, &MyAudioManager::nBulletAuidoNum, 10},
  };
  // The earlier kinds are still at their caps while the next one spawns, so a counter shared
  // between kinds would fail here. Each kind gets five calls too many: 20 hits are asked for and
  // 15 play.
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.tmpl);
    for (int i = 0; i < c.cap + 5; ++i) c.spawn(m, *c.tmpl);
    EXPECT_EQ(m->*c.counter, c.cap);
    EXPECT_EQ(pool->SpawnedCount(*c.tmpl), c.cap);
  }
  Seconds(w, 2.0f);  // every clip is shorter than 1.9 s
  for (const Case& c : cases) {
    EXPECT_EQ(m->*c.counter, 0) << *c.tmpl;
    EXPECT_EQ(pool->SpawnedCount(*c.tmpl), 0) << *c.tmpl;
  }
}

TEST_F(SoundScene, HitSoundsPickTheirTwoClipsThreeToOne) {
  int behit = 0, biu = 0;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 15; ++i) m->SpawnEnemyBehitAudio(PoolNames::AudioEnemyBehit);
    for (AudioSource* s : Sounding(w, PoolNames::AudioEnemyBehit)) {
      if (s->clip == m->audioEnemyBehit) ++behit;
      if (s->clip == m->audioBulletBiu) ++biu;
    }
    // Lets all 15 players return before the next round. Any still out would count against the cap
    // of 15 and make the total fall short of 600.
    Seconds(w, 0.5f);
  }
  ASSERT_EQ(behit + biu, 600);
  // Three to one means about 450 of the 600; the tolerance accepts 420 to 480.
  EXPECT_NEAR(behit / 600.0, 0.75, 0.05);
}

TEST_F(SoundScene, CountersNeverFallBelowZero) {
  GameObject* stray = pool->Spawn(PoolNames::AudioBullet);  // out of the pool without the manager
  ASSERT_NE(stray, nullptr);
  // The spawn was never counted, so taking one off for this return would give -1, and the cap
  // would then let one player too many through.
  pool->Despawn(stray);
  EXPECT_EQ(m->nBulletAuidoNum, 0);
}

TEST_F(SoundScene, GeneralSoundsSetTheirVolumeCountedOnesKeepTheTemplates) {
  m->Spawn2DAudioNoloopOfVolume(PoolNames::AudioNoLoop, &shortClip, 0.2f);
  ASSERT_EQ(Sounding(w, PoolNames::AudioNoLoop).size(), 1u);
  EXPECT_FLOAT_EQ(Sounding(w, PoolNames::AudioNoLoop)[0]->volume, 0.2f);
  // Long enough for the first player to go back, so the next spawn can reuse it. A volume of 0.2
  // left over from its last use would show up in the check for 1.0.
  Seconds(w, 0.5f);
  m->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, &shortClip);  // likely the same player again
  EXPECT_FLOAT_EQ(Sounding(w, PoolNames::AudioNoLoop)[0]->volume, 1.0f);
  EXPECT_FALSE(Sounding(w, PoolNames::AudioNoLoop)[0]->loop);

  // Read from the scene data instead of written here as a number, so retuning the template does
  // not break the test.
  const float templateVolume =
      SceneData::FromText(AudioJson(), "audio.json")["audio"]["players"]["AudioBullet"].Float("volume");
  m->SpawnBulletAudio(PoolNames::AudioBullet);
  EXPECT_FLOAT_EQ(Sounding(w, PoolNames::AudioBullet)[0]->volume, templateVolume);
}

// For a 1 s clip the fade runs from 0.8 s to 1.0 s. The checks fall at 0.78125 s (still full),
// 0.890625 s (part-way), 1.015625 s (silent, player not yet returned) and 1.140625 s (back in the
// pool).
TEST_F(SoundScene, AutoMuteFadesOutOverTheLastFifth) {
  m->Spawn2DAudioNoloopAutoMute(PoolNames::AudioNoLoop, &second);
  // `at` throws if nothing is sounding, which fails the test instead of reading past an empty
  // list.
  AudioSource* s = Sounding(w, PoolNames::AudioNoLoop).at(0);
  Seconds(w, 0.78125f);
  EXPECT_FLOAT_EQ(s->volume, 1.0f);
  Seconds(w, 0.109375f);  // 0.890625 s: about half-way through the fade
  EXPECT_GT(s->volume, 0.1f);
  EXPECT_LT(s->volume, 0.9f);
  Seconds(w, 0.125f);
  EXPECT_FLOAT_EQ(s->volume, 0.0f);
  Seconds(w, 0.125f);
  EXPECT_EQ(pool->SpawnedCount(PoolNames::AudioNoLoop), 0);
}

TEST_F(SoundScene, MainMusicChainsARandomPieceAfterEachPiece) {
  AudioClip a = AudioClip::LengthOnly("a", 1.0f), b = AudioClip::LengthOnly("b", 2.0f),
            c = AudioClip::LengthOnly("c", 3.0f);
  m->audioBGMClip = {&a, &b, &c};
  m->StartPlayMainBGM();
  // The two checks, at 0.4375 s and 0.5625 s, enclose the delay of about half a second before the
  // first piece.
  Seconds(w, 0.4375f);
  EXPECT_FALSE(m->audioBGM->isPlaying());
  Seconds(w, 0.125f);
  ASSERT_TRUE(m->audioBGM->isPlaying());
  AudioClip* first = m->audioBGM->clip;
  EXPECT_FALSE(m->audioBGM->loop);
  EXPECT_LT(m->audioBGM->volume, 0.3f);  // fading in from 0 over 1 s
  EXPECT_TRUE(m->IsInvoking("PlayMainBGM"));

  // The first piece is a random choice, so the waits below are worked out from its length.
  const float len = first->length();
  Seconds(w, len - 0.125f);
  EXPECT_EQ(m->audioBGM->clip, first);
  EXPECT_GT(m->audioBGM->volume, 0.95f);  // faded in
  EXPECT_GT(m->audioBGM->time(), len - 0.3f);
  // The same clip may be drawn again, so the change of piece is proved by the restarted time and
  // volume and not by a different clip.
  Seconds(w, 0.125f);  // the next piece has begun, from its start and silent again
  EXPECT_TRUE(m->audioBGM->isPlaying());
  EXPECT_LT(m->audioBGM->time(), 0.1f);
  EXPECT_LT(m->audioBGM->volume, 0.3f);
}

TEST_F(SoundScene, StopAndMuteEndTheMusicChain) {
  m->PlayMainBGM();
  Seconds(w, 1.0f);
  // Stop ends the piece at once and cancels the queued next one; the mute tested below does both
  // only after its fade.
  m->StopMainBGM();
  EXPECT_FALSE(m->audioBGM->isPlaying());
  EXPECT_FALSE(m->IsInvoking("PlayMainBGM"));

  m->PlayMainBGM();
  // Waits out the 1 s fade-in, so that the mute starts from full volume and its half-way value is
  // 0.5.
  Seconds(w, 1.5f);
  ASSERT_FLOAT_EQ(m->audioBGM->volume, 1.0f);
  m->MuteMainBGM();
  Seconds(w, 1.0f);
  EXPECT_NEAR(m->audioBGM->volume, 0.5f, 0.02f);  // linear over 2 s
  EXPECT_TRUE(m->audioBGM->isPlaying());
  Seconds(w, 1.0625f);
  EXPECT_FALSE(m->audioBGM->isPlaying());
  EXPECT_FALSE(m->IsInvoking("PlayMainBGM"));
}

TEST_F(SoundScene, UIClickSoundFollowsTheSoundSwitch) {
  GameObject* btn = w.CreateGameObject("btn");
  UIButton::Get(btn);
  auto* ui = btn->AddComponent<UISound>();
  ui->audioC = &shortClip;
  Frames(w, 1);  // Start attaches the click listener
  btn->GetComponent<UIButton>()->Click();
  auto playing = Sounding(w, PoolNames::AudioNoLoop);
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0]->clip, &shortClip);
  Seconds(w, 0.5f);
  EXPECT_EQ(pool->SpawnedCount(PoolNames::AudioNoLoop), 0);
  // The listener is still attached, so this click shows that the switch is read on each click and
  // not just when the button starts.
  data->bVolume = false;
  btn->GetComponent<UIButton>()->Click();
  EXPECT_EQ(pool->SpawnedCount(PoolNames::AudioNoLoop), 0);
}

TEST_F(SoundScene, MusicPlayerChoosesLoopsAndFades) {
  GameObject* go = w.CreateGameObject("music");
  auto* music = go->AddComponent<Music>();
  music->audioSource = go->AddComponent<AudioSource>();
  music->MUSIC = {&shortClip, &second};
  music->nStartPlayIndex = 1;
  music->Volume = 0.8f;
  music->PlayMusic();
  EXPECT_EQ(music->audioSource->clip, &second);
  EXPECT_TRUE(music->audioSource->loop);
  // Playing starts silent; it takes `MainUISoundOn` to raise the volume to the 0.8 set above.
  EXPECT_FLOAT_EQ(music->audioSource->volume, 0.0f);
  music->MainUISoundOn();
  Seconds(w, 0.5f);
  EXPECT_NEAR(music->audioSource->volume, 0.8f, 1e-4f);
  music->MainUISoundOff();
  Seconds(w, 1.0625f);
  EXPECT_FALSE(music->audioSource->isPlaying());

  // A start index past the list plays nothing (and says so) instead of reading past it.
  testsupport::LogCapture log;
  // Removes the clip of the earlier run, so that a bad index cannot simply replay it.
  music->audioSource->clip = nullptr;
  music->nStartPlayIndex = 5;
  music->PlayMusic();
  log.Stop();
  EXPECT_FALSE(music->audioSource->isPlaying());
  EXPECT_EQ(log.lines.size(), 1u);

  // A random pick from an empty list has no valid index, so nothing may start.
  music->bRandomPlay = true;
  music->MUSIC.clear();
  music->PlayMusic();
  EXPECT_FALSE(music->audioSource->isPlaying());
}
