// The monkey: random taps anywhere, taps and drags on the board's and the screens' targets, and back
// keys, fed through the real input path of a whole game. At every dump the play state must be sound:
// money in 0 .. cap, every list as long as the board, levels within their ranges, no tower on two
// places, and what a save-all would write equal to what the board shows. A quit (the exit dialog's
// Yes is among the targets) runs the save-all; the game then starts again on the same folder and
// must show the board it saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "board/BoardTargets.h"
#include "board/HebingRect.h"
#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "engine/render.h"
#include "support/Invariants.h"
#include "support/Reliability.h"
#include "save/MyDataManager.h"
#include "support/SaveFolder.h"
#include "support/ScopedSwitch.h"

namespace fs = std::filesystem;

namespace {

class Monkey {
 public:
  Monkey(uint64_t seed, const fs::path& saveDir) : rng_(seed), saveDir_(saveDir) { Open(); }

  /// One random event, then the frames it takes (and sometimes a stretch of play).
  void Event() {
    ScriptedInput& in = session_->scripted();
    const int kind = Pick(100);
    if (kind < 30) {
      in.Tap(RandomPoint());
    } else if (kind < 55) {
      Vector2 p;
      if (NamedPoint(p)) in.Tap(p);
    } else if (kind < 80) {
      Vector2 a, b;
      if (BoardPoint(a) && BoardPoint(b)) in.Drag(a, b, 2 + Pick(10));
    } else if (kind < 90) {
      in.Drag(RandomPoint(), RandomPoint(), 1 + Pick(6));
    } else if (kind < 94) {
      in.Back();
    } else {
      Frames(Pick(600));  // let the game play: waves, kills, boosts, popups, adverts
    }
    for (int guard = 0; guard < 200 && !session_->scripted().idle() && !session_->quitRequested(); ++guard) Frames(1);
    Frames(1 + Pick(4));
  }

  /// Restarts after a quit; true when the game came back with the board it saved.
  bool RestartIfQuit(std::string& why) {
    if (!session_->quitRequested()) return true;
    ++restarts;
    const reliability::Board saved = atQuit_;
    Open();
    const reliability::Board back = reliability::BoardNow();
    if (back.slots == saved.slots && back.bases == saved.bases) return true;
    why = "the board after a restart differs from the one saved at the quit";
    return false;
  }

  GameSession& session() { return *session_; }
  int64_t restarts = 0;

 private:
  void Open() {
    session_.reset();
    GameSession::Options o;
    o.assetsDir = ML_SOURCE_ASSETS;
    o.saveDir = saveDir_.string();
    o.seed = rng_();
    o.network = "online";
    o.ads = "sim";
    session_ = std::make_unique<GameSession>(o);
    session_->Start();
    for (int i = 0; i < 10 && !(GameRunManager::_instance && GameRunManager::_instance->started()); ++i) Frames(1);
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n && !session_->quitRequested(); ++i) {
      session_->Frame(1.0f / 60.0f);
      if (!session_->quitRequested()) atQuit_ = reliability::BoardNow();
    }
  }
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  Vector2 RandomPoint() {
    const World& w = session_->world();
    return Vector2(static_cast<float>(Pick(w.screenWidth())), static_cast<float>(Pick(w.screenHeight())));
  }
  bool Resolve(const std::string& target, Vector2& p) {
    return BoardTargets::ScreenPoint(session_->world(), session_->camera(), target, p, nullptr);
  }
  bool BoardPoint(Vector2& p) {
    const int k = Pick(20);
    if (k < 10) return Resolve("slot:" + std::to_string(k), p);
    if (k < 15) return Resolve("base:" + std::to_string(k - 10), p);
    if (k < 17) return Resolve("bin", p);
    if (k < 19) return Resolve("aim:" + std::to_string(Pick(14) - 7) + "," + std::to_string(15 + Pick(45)), p);
    return Resolve("buy", p);
  }
  bool NamedPoint(Vector2& p) {
    if (Pick(3) == 0) {
      static const char* const kBoard[] = {"buy", "buy", "buy", "menu", "bin", "bar:power", "bar:speed", "boxbutton"};
      return Resolve(kBoard[Pick(static_cast<int>(std::size(kBoard)))], p);
    }
    const std::vector<std::string> names = UITarget::Names();
    if (names.empty()) return false;
    const UITarget::Place place = UITarget::Locate(names[static_cast<size_t>(Pick(static_cast<int>(names.size())))]);
    if (place.where != UITarget::Where::Visible) return false;
    p = place.screen;
    return true;
  }

  std::mt19937_64 rng_;
  fs::path saveDir_;
  std::unique_ptr<GameSession> session_;
  reliability::Board atQuit_;
};

}  // namespace

TEST(Reliability, MonkeyKeepsThePlayStateSound) {
  const reliability::Plan plan = reliability::PlanFor("ML_MONKEY_EVENTS", 1500, 100000);
  const fs::path root = reliability::TempFolder("monkey");
  testsupport::SeedFinishedTutorial(root / "save");
  std::optional<testsupport::QuietStderr> quiet(std::in_place);
  {
    Monkey monkey(plan.seed, root / "save");
    int64_t checks = 0;
    for (int64_t e = 0; e < plan.count; ++e) {
      monkey.Event();
      std::string why;
      ASSERT_TRUE(monkey.RestartIfQuit(why)) << plan.Describe(e) << ": " << why;
      if (e % 10 == 9) {
        const std::string bad = reliability::CheckPlayState();
        ++checks;
        ASSERT_EQ(bad, "") << plan.Describe(e) << " at game time " << monkey.session().world().time();
      }
    }
    std::cout << "[ monkey   ] " << plan.count << " events, " << checks << " checked dumps, " << monkey.restarts
              << " quits and restarts, " << static_cast<int64_t>(monkey.session().world().time())
              << " s of game time in the last run" << std::endl;
  }
  quiet.reset();  // the summary below is for the reader
  fs::remove_all(root);
}
