#include "app/ScriptRunner.h"

#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "app/GameSession.h"
#include "app/UIScrollTo.h"
#include "board/BoardTargets.h"
#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "engine/BoundedFile.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
/// Limits on what a script may ask for: a script is typed by hand or written by a tool, so anything
/// beyond these is a mistake (or not a script at all), and must not hang or exhaust the machine.
constexpr size_t kMaxScriptBytes = 4u << 20;
constexpr size_t kMaxLineBytes = 4096;
/// One wait is at most a day of game time, a whole script at most a week (a file of nothing but
/// waits would otherwise run for centuries).
constexpr double kMaxWaitSeconds = 86400.0;
constexpr double kMaxScriptSeconds = 7.0 * 86400.0;
constexpr int kDragSteps = 8;
/// Frames to let a release or a key settle after the last queued touch was seen.
constexpr int kSettleFrames = 1;
/// Drags a scroll-to may take before the target counts as unreachable (50 rows need about 20).
constexpr int kMaxScrollDrags = 40;
/// More than the fields a dump has (about 50).
constexpr size_t kDumpFieldsReserved = 64;

struct Contributor {
  std::string name;
  DumpContributor fn;
};
// A function-local static, because registrars run during static initialisation, whose order across
// source files is unspecified; the list is built by whichever call comes first.
std::vector<Contributor>& Contributors() {
  static std::vector<Contributor> list;
  return list;
}

/// The words of a script line, its comment left off.
std::vector<std::string> Words(std::string line) {
  if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

// The number must use up the whole word: "1.5" passes, while "1.5s", "nan" and "-1" are refused.
bool ParseSeconds(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(v) && v >= 0.0 && v <= kMaxWaitSeconds;
}

}  // namespace

// Registering a name again replaces the function but keeps its place in the order, so its fields
// are not added twice.
void RegisterDumpContributor(const std::string& name, DumpContributor fn) {
  for (Contributor& c : Contributors())
    if (c.name == name) {
      c.fn = std::move(fn);
      return;
    }
  Contributors().push_back({name, std::move(fn)});
}

DumpJson DumpState(GameSession& session) {
  World& world = session.world();
  DumpJson j = DumpJson::object();
  // Room for every field at once, so that the object never grows: growing copies its fields, and a
  // copy reaches the heap even inside an arena (see DumpArena.h).
  j.get_ref<DumpJson::object_t&>().reserve(kDumpFieldsReserved);
  j["time"] = world.time();
  j["money"] = PlayDatas::lAllMoney;
  MyDataManager* data = MyDataManager::_instance;
  j["coins"] = data ? data->GetCoin() : 0;
  j["chosen"] = PlayDatas::nChooseTowerIndex;
  j["price"] = data ? data->GetLstBuyTowerMoney(PlayDatas::nChooseTowerIndex) : 0;
  DumpJson slots = DumpJson::array(), bases = DumpJson::array();
  for (int i = 0; i < 10; ++i) slots.push_back(BoardTargets::Content(BoardTargets::Slot(i)));
  for (int i = 0; i < 5; ++i) bases.push_back(BoardTargets::Content(BoardTargets::Base(i)));
  j["slots"] = std::move(slots);
  j["bases"] = std::move(bases);
  j["unlockedMax"] = PlayDatas::nUnlockMaxTowerIndex;
  j["openUI"] = PlayDatas::bIsOpenUI;
  const Camera* cam = session.camera();
  const Vector3 c = cam ? cam->transform->position() : Vector3(0.0f);
  auto r3 = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
  j["camera"] = {r3(c.x), r3(c.y), r3(c.z)};
  for (const Contributor& k : Contributors())
    if (k.fn) k.fn(session, j);
  return j;
}

ScriptRunner::ScriptRunner(GameSession& session, std::ostream& out, std::ostream& err)
    : session_(session), out_(out), err_(err) {}

bool ScriptRunner::Load(const std::string& path) {
  path_ = path;
  auto refuse = [&](const std::string& why) {
    err_ << "mergelanes: cannot read the script " << path << ": " << why << "\n";
    status_ = Status::Failed;
    exitCode_ = 2;
    return false;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return refuse("it is a folder, not a file");
  // Only a regular file, read to a bound: a FIFO would block the game, a device never ends.
  std::string text;
  switch (ReadRegularFile(path, kMaxScriptBytes, text)) {
    case FileRead::Ok: break;
    case FileRead::Missing: return refuse("it does not exist");
    case FileRead::NotAFile: return refuse("it is not a file");
    case FileRead::TooLarge: return refuse("it is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
    case FileRead::Unreadable: return refuse("it cannot be opened");
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineBytes) {
      err_ << path << ":" << lines_.size() + 1 << ": line longer than " << kMaxLineBytes << " characters\n";
      status_ = Status::Failed;
      exitCode_ = 2;
      return false;
    }
    lines_.push_back(std::move(line));
    start = end + 1;
  }
  // The waits alone must fit the script's bound: refused now rather than days of game time later.
  double waits = 0.0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::vector<std::string> w = Words(lines_[i]);
    double s = 0.0;
    if (w.size() != 2 || w[0] != "wait" || !ParseSeconds(w[1], s)) continue;  // reported when it runs
    waits += s;
    if (waits > kMaxScriptSeconds) {
      next_ = i;
      return Fail("the script's waits add up to more than a week (604800 s) of game time");
    }
  }
  return true;
}

bool ScriptRunner::Fail(const std::string& problem) {
  err_ << path_ << ":" << next_ + 1 << ": " << problem << "\n";
  status_ = Status::Failed;
  exitCode_ = 2;
  return false;
}

bool ScriptRunner::Resolve(const std::string& target, Vector2& out) {
  if (target.rfind("ui:", 0) == 0) return ResolveUI(target.substr(3), out);
  std::string why;
  if (!BoardTargets::ScreenPoint(session_.world(), session_.camera(), target, out, &why))
    return Fail("cannot reach " + target + ": " + why);
  // Every touch lands on the screen, like a finger's: a point beyond it is a mistake in the script.
  const World& world = session_.world();
  if (!(out.x >= 0.0f && out.y >= 0.0f && out.x < static_cast<float>(world.screenWidth()) &&
        out.y < static_cast<float>(world.screenHeight()))) {
    std::ostringstream s;
    s << "cannot reach " << target << ": (" << out.x << ", " << out.y << ") lies outside the " << world.screenWidth()
      << "x" << world.screenHeight() << " screen";
    return Fail(s.str());
  }
  return true;
}

bool ScriptRunner::ResolveUI(const std::string& name, Vector2& out) {
  const UITarget::Place p = UITarget::Locate(name);
  switch (p.where) {
    case UITarget::Where::Visible: out = p.screen; return true;
    case UITarget::Where::Hidden: return Fail("ui:" + name + " is not shown");
    case UITarget::Where::Clipped:
      if (scrollDrags_ >= kMaxScrollDrags)
        return Fail("ui:" + name + " is still outside its panel's visible area after " + std::to_string(scrollDrags_) +
                    " drags");
      if (!QueueScrollTowards(session_.scripted(), p))
        return Fail("ui:" + name + " lies outside its panel's visible area");
      ++scrollDrags_;
      retry_ = true;
      wait_ = Wait::Scroll;
      return false;
    case UITarget::Where::Covered:
      return Fail("ui:" + name + " is covered by " + (p.cover ? p.CoverName() : std::string("another widget")));
  }
  return Fail("ui:" + name + " cannot be reached");
}

ScriptRunner::Status ScriptRunner::Step() {
  if (status_ != Status::Running) return status_;
  if (!started_) {
    // Commands begin once the start-up sequence has run and physics has placed every hit volume.
    GameRunManager* g = GameRunManager::_instance;
    if (!g || !g->started() || session_.world().frameCount() < 2) return status_;
    started_ = true;
    startTime_ = session_.world().time();
  }
  if (session_.world().time() - startTime_ > kMaxScriptSeconds) {
    Fail("the script has run for more than a week (604800 s) of game time");
    return status_;
  }
  for (;;) {
    if (wait_ == Wait::Time) {
      if (session_.world().time() + 1e-6 < waitUntil_) return status_;
      wait_ = Wait::None;
    } else if (wait_ == Wait::Scroll) {
      // The drag has been played and the contents have stopped coasting: try the line again.
      const UISystem* ui = UISystem::Current();
      if (!session_.scripted().idle() || (ui && ui->coastingPanel())) return status_;
      wait_ = Wait::None;
    } else if (wait_ == Wait::Input) {
      if (!session_.scripted().idle()) return status_;
      if (settleFrames_ > 0) {
        --settleFrames_;
        return status_;
      }
      wait_ = Wait::None;
    }
    if (next_ >= lines_.size()) {
      status_ = Status::Finished;
      return status_;
    }
    if (!Execute(lines_[next_])) {
      if (!retry_) return status_;
      retry_ = false;
      continue;
    }
    if (status_ != Status::Running) return status_;
    scrollDrags_ = 0;
    ++next_;
  }
}

bool ScriptRunner::Execute(const std::string& raw) {
  const std::vector<std::string> w = Words(raw);
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  auto args = [&](size_t n) {
    if (w.size() == n + 1) return true;
    return Fail(cmd + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") + ", got " +
                std::to_string(w.size() - 1));
  };
  ScriptedInput& input = session_.scripted();
  if (cmd == "wait") {
    if (!args(1)) return false;
    double s = 0;
    if (!ParseSeconds(w[1], s))
      return Fail("wait wants a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxWaitSeconds)) +
                  " (a day), got \"" + w[1] + "\"");
    if (session_.world().time() + s - startTime_ > kMaxScriptSeconds)
      return Fail("the script's waits add up to more than a week (604800 s) of game time");
    wait_ = Wait::Time;
    waitUntil_ = session_.world().time() + s;
    return true;
  }
  if (cmd == "tap") {
    if (!args(1)) return false;
    Vector2 p;
    if (!Resolve(w[1], p)) return false;
    input.Tap(p);
    wait_ = Wait::Input;
    settleFrames_ = kSettleFrames;
    return true;
  }
  if (cmd == "drag") {
    if (!args(2)) return false;
    Vector2 a, b;
    if (!Resolve(w[1], a) || !Resolve(w[2], b)) return false;
    input.Drag(a, b, kDragSteps);
    wait_ = Wait::Input;
    settleFrames_ = kSettleFrames;
    return true;
  }
  if (cmd == "back") {
    if (!args(0)) return false;
    input.Back();
    wait_ = Wait::Input;
    settleFrames_ = kSettleFrames;
    return true;
  }
  if (cmd == "dump") {
    if (!args(0)) return false;
    out_ << DumpState(session_).dump() << std::endl;
    return true;
  }
  if (cmd == "quit") {
    if (!args(0)) return false;
    session_.Quit();
    status_ = Status::Finished;
    exitCode_ = 0;
    return true;
  }
  return Fail("unknown command \"" + cmd + "\" (wait, tap, drag, back, dump, quit)");
}

// Step runs before each Frame, so touches queued by a line are polled in the frame that follows.
// Frames have a fixed length, independent of the clock. A quit asked for by the game returns 0 and
// leaves the remaining lines unread.
int RunScript(GameSession& session, const std::string& path, std::ostream& out, std::ostream& err) {
  ScriptRunner runner(session, out, err);
  if (!runner.Load(path)) return runner.exitCode();
  for (;;) {
    const ScriptRunner::Status s = runner.Step();
    if (s != ScriptRunner::Status::Running) return runner.exitCode();
    // The game asked to quit (a dialog's button): the notification has been sent with that frame.
    if (session.quitRequested()) {
      session.Quit();
      return 0;
    }
    session.Frame(kFrame);
  }
}
