// The game in a browser page: the same session, scenes, script runner and dumps as the desktop
// executable, on the SDL + GL backends over the page's canvas (WebGL 2), with the page's storage,
// visibility, back button and network state from the web backend (platform/web). The page's script
// (web/page.js) prepares the save folder and the tab lock, then starts this.
//
// Arguments (the page passes them from its address, ?seed=S&script=URL):
//   --seed S        the game's seed (default 1)
//   --script FILE   a script file in the module's file system (the page has fetched it there)
//   --bot           the bot plays (from the play scene on), stepped as a script is: game time runs
//                   as fast as the page can step it, for measurements over long play
//   --load NAME     draws the play scene under a fixed combat load (mid, peak or oneshot) instead of
//                   the game, for frame-rate measurements
//   --msaa N        samples per pixel of the scene (0 or 1: none), instead of the display's choice
//   --software-rasteriser
//                   the browser draws on the CPU: no multisampling (unless --msaa asks) and a
//                   smaller shadow map, since such a rasteriser pays for every sample and texel
//
// A script plays as headless script mode does (no loading scene, game time stepped 1/60 s a frame,
// many steps per browser frame), so the same seed and script give the same stateHash as
// `mergelanes --headless --script FILE --size WxH` with the canvas's size.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "app/Bot.h"
#include "app/CombatLoad.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "board/BoardTargets.h"
#include "core/UITarget.h"
#include "effects/art/UIPictures.h"
#include "engine/FontAtlas.h"
#include "engine/audio.h"
#include "engine/display.h"
#include "engine/savestore.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/web/PaintedAtlases.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebSaveStore.h"

namespace {

constexpr float kScriptFrame = 1.0f / 60.0f;
/// Real time a browser frame may spend stepping a script before it draws (ms): a 60 Hz frame's
/// budget, less room for drawing.
constexpr double kScriptBudgetMs = 12.0;
/// Real seconds between two looks at the save folder: a save-all of focus loss, or a save made on its
/// own (a coin won in play), reaches the browser's storage within this.
constexpr double kSaveCheckSeconds = 1.0;

/// Complete lines written to it go to the page (the test driver reads the dumps there) and the console.
class PageLines : public std::streambuf {
 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    if (c == '\n') {
      WebPage::PublishLine(line_);
      line_.clear();
    } else {
      line_.push_back(static_cast<char>(c));
    }
    return c;
  }

 private:
  std::string line_;
};

struct Page {
  std::unique_ptr<GameSession> session;
  /// The session's store, failing while the browser refuses the save folder's writes.
  std::unique_ptr<WebSaveStore> store;
  std::unique_ptr<Display> display;
  std::unique_ptr<ScriptRunner> script;
  bool botWanted = false;
  std::unique_ptr<Bot> bot;
  std::unique_ptr<SceneData> loadData;
  std::unique_ptr<CombatLoad> load;
  PageLines lines;
  std::ostream out{&lines};
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastSaveCheck = last;
  uint64_t savedFingerprint = 0;
  bool hidden = false;
  bool ended = false;
  bool firstPlayFrame = false;
};

Page* g_page = nullptr;

void ApplyNetwork(World& world) {
  world.SetReachability(WebPage::Online() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                          : NetworkReachability::NotReachable);
}

/// The save folder goes to the browser's storage when something in it changed since it last went.
void SyncIfChanged(Page& p) {
  const uint64_t now = WebPage::SaveFolderFingerprint();
  if (now == p.savedFingerprint) return;
  p.savedFingerprint = now;
  WebPage::SyncSaves();
}

/// The game has ended: a quit it asked for (saved, then the end card) or the end of a script.
void End(Page& p, const char* state, int exitCode, bool card) {
  if (p.ended) return;
  p.ended = true;
  WebPage::StopLoop();
  SyncIfChanged(p);
  Audio::SetBackend(nullptr);
  WebPage::ReportState(state, exitCode);
  if (card) WebPage::ShowEndCard();
}

/// Steps a script (or the bot) as headless script mode does, as many frames as the budget allows.
bool StepScript(Page& p) {
  GameSession& s = *p.session;
  const auto start = std::chrono::steady_clock::now();
  do {
    if (p.script) {
      const ScriptRunner::Status status = p.script->Step();
      if (status != ScriptRunner::Status::Running) {
        End(p, status == ScriptRunner::Status::Failed ? "failed" : "ended", p.script->exitCode(), false);
        return false;
      }
    } else {
      if (!p.bot && s.inPlayScene()) p.bot = std::make_unique<Bot>(s);
      if (p.bot) p.bot->Think();
    }
    if (s.quitRequested()) {
      s.Quit();
      End(p, "ended", 0, false);
      return false;
    }
    ApplyNetwork(s.world());
    s.Frame(kScriptFrame);
  } while (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() <
           kScriptBudgetMs);
  return true;
}

/// A fixed combat load, drawn each frame at the frame's real time (at most 0.1 s).
void LoadFrame(void* arg) {
  Page& p = *static_cast<Page*>(arg);
  World& world = p.load->world();
  p.display->PumpEvents(world);
  const auto now = std::chrono::steady_clock::now();
  p.load->Frame(std::min(0.1f, std::chrono::duration<float>(now - p.last).count()));
  p.last = now;
  p.display->Render(world);
  p.display->Present();
}

void Frame(void* arg) {
  Page& p = *static_cast<Page*>(arg);
  // A hidden page is paused, as an app in the background: nothing is played until it is shown again
  // (a browser may keep calling frames of a hidden page that is still being composited).
  if (p.ended || p.hidden) return;
  GameSession& s = *p.session;
  if (!p.display->PumpEvents(s.world())) {
    s.Quit();
    End(p, "ended", 0, true);
    return;
  }
  s.SetScreenSize(p.display->screenWidth(), p.display->screenHeight());
  ApplyNetwork(s.world());
  const auto now = std::chrono::steady_clock::now();
  if (p.script || p.botWanted) {
    if (!StepScript(p)) return;
  } else {
    // A slow frame of play is stretched no further than 0.1 s of game time, as on the desktop.
    float dt = std::chrono::duration<float>(now - p.last).count();
    if (s.inPlayScene()) dt = std::min(0.1f, dt);
    s.Frame(dt);
    if (s.quitRequested()) {
      // The exit dialog's Yes (or the no-network dialog's Quit): saved by the quit notification; a
      // page cannot close itself, so it shows the end card.
      s.Quit();
      End(p, "ended", 0, true);
      return;
    }
  }
  p.last = now;
  if (!s.sceneJustBuilt()) {
    if (!p.firstPlayFrame) WebPage::Mark("first frame stepped");
    p.display->Render(s.world());
    if (!p.firstPlayFrame) WebPage::Mark("first frame drawn");
    p.display->Present();
    if (s.inPlayScene() && !p.firstPlayFrame) {
      p.firstPlayFrame = true;
      WebPage::MarkFirstPlayFrame();
      WebPage::ReportState("play");
    }
  }
  if (std::chrono::duration<double>(now - p.lastSaveCheck).count() >= kSaveCheckSeconds) {
    p.lastSaveCheck = now;
    SyncIfChanged(p);
  }
}

struct Args {
  uint64_t seed = 1;
  std::string script;
  std::string load;
  int msaa = -1;  // -1: the display's choice
  bool software = false;
  bool bot = false;
  bool ok = true;
};

Args ParseArgs(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--bot") {
      a.bot = true;
      continue;
    }
    if (flag == "--software-rasteriser") {
      a.software = true;
      continue;
    }
    if (i + 1 >= argc) {
      a.ok = false;
      break;
    }
    const std::string value = argv[++i];
    if (flag == "--seed") {
      char* end = nullptr;
      a.seed = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0') a.ok = false;
    } else if (flag == "--msaa") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < 0 || n > 16) a.ok = false;
      else a.msaa = static_cast<int>(n);
    } else if (flag == "--script") {
      a.script = value;
    } else if (flag == "--load") {
      CombatLoad::Shape shape;
      a.load = value;
      if (!CombatLoad::ByName(value, shape)) a.ok = false;
    } else {
      a.ok = false;
    }
  }
  return a;
}

/// --load NAME: the combat load's steady state is reached undrawn (ten seconds of game time), then
/// each browser frame steps and draws it.
int StartLoad(Page& p, const std::string& name) {
  CombatLoad::Shape shape;
  CombatLoad::ByName(name, shape);
  p.loadData = std::make_unique<SceneData>(SceneData::Load(ML_SOURCE_ASSETS));
  p.load = std::make_unique<CombatLoad>(*p.loadData, shape, /*visual=*/true, p.display->screenWidth(),
                                        p.display->screenHeight());
  for (int i = 0; i < 600; ++i) p.load->Frame();
  p.last = std::chrono::steady_clock::now();
  g_page = &p;
  WebPage::ReportState("play");
  WebPage::RunLoop(&LoadFrame, &p);
  return 0;
}

}  // namespace

extern "C" {

/// The page was hidden (1) or shown again (0): paused and saved as on focus loss, resumed when shown.
void ml_web_set_hidden(int hidden) {
  Page* p = g_page;
  if (!p || p->ended || p->load || p->hidden == (hidden != 0)) return;
  p->hidden = hidden != 0;
  p->session->world().SendPause(p->hidden);
  if (p->hidden) {
    SyncIfChanged(*p);
  } else {
    p->last = std::chrono::steady_clock::now();  // the hidden time is not played
  }
}

/// The browser's or the phone's back button.
void ml_web_back() {
  if (g_page && !g_page->ended) WebPage::PushBackKey();
}

/// One JSON line of the game's state, as a script's `dump` prints it (null before the game runs).
const char* ml_web_dump() {
  static std::string text;
  text = g_page && g_page->session && !g_page->load ? DumpState(*g_page->session).dump() : "null";
  return text.c_str();
}

/// Where a script target (`slot:0`, `guide`, `ui:dialog/yes`, ...) is on the game screen, as "X Y" in
/// pixels with the origin at the bottom left, or "" when it is unknown, hidden or off screen; the
/// test driver touches there as a finger would.
const char* ml_web_target(const char* name) {
  static std::string text;
  text.clear();
  if (!g_page || !g_page->session || g_page->load || !name) return text.c_str();
  GameSession& s = *g_page->session;
  const std::string target = name;
  Vector2 p{0.0f};
  bool found = false;
  if (target.rfind("ui:", 0) == 0) {
    const UITarget::Place place = UITarget::Locate(target.substr(3));
    found = place.where == UITarget::Where::Visible;
    p = place.screen;
  } else {
    found = BoardTargets::ScreenPoint(s.world(), s.camera(), target, p);
  }
  if (found) text = std::to_string(p.x) + " " + std::to_string(p.y);
  return text.c_str();
}

/// Bytes of the module's memory (which only grows: its peak), for the page's measurements.
double ml_web_heap_bytes() { return static_cast<double>(WebPage::MemoryBytes()); }

/// Frames per second over the last second of drawing.
double ml_web_fps() { return g_page && g_page->display ? g_page->display->fps() : 0.0; }

}  // extern "C"

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  if (!args.ok) {
    std::cerr << "mergelanes: the page's arguments are --seed S, --script FILE, --bot, --load mid|peak|oneshot, "
                 "--msaa 0-16 and --software-rasteriser\n";
    WebPage::ReportState("failed", 2);
    return 2;
  }
  WebPage::Mark("main");
  auto* page = new Page();  // lives as long as the page
  try {
    GameSession::Options o;
    o.assetsDir = ML_SOURCE_ASSETS;
    o.saveDir = WebPage::kSaveDir;
    o.seed = args.seed;
    o.network = WebPage::Online() ? "online" : "offline";
    // The page's own loading card covers the download and the start, and fades out over the first
    // play frame: the game's loading scene would only be drawn under it.
    o.withLoadingScene = false;
    page->session = std::make_unique<GameSession>(o);
  } catch (const SceneDataError& e) {
    std::cerr << "mergelanes: bad scene data: " << e.what() << "\n";
    WebPage::ReportState("failed", 2);
    return 2;
  }
  page->store = std::make_unique<WebSaveStore>(SaveStores::Current());
  SaveStores::SetCurrent(page->store.get());
  WebPage::Mark("session open");
  if (!WebPage::StorageKept())
    Debug::LogWarning("the browser keeps no storage for this page: progress lasts only while it is open");
  FontAtlas::Shared();
  UIPictures::Install();
  // The atlases come from the page's cache when this build painted them on an earlier visit; else
  // they are painted now (the first frame would) and handed to the page for the next one.
  if (PaintedAtlases::Load(WebPage::kPaintedAtlasesFile)) {
    WebPage::Mark("atlases from the cache");
  } else {
    if (PaintedAtlases::Save(WebPage::kPaintedAtlasesFile)) WebPage::KeepPaintedAtlases();
    WebPage::Mark("atlases painted");
  }
  // WebGL 2 is OpenGL ES 3.0: the display asks for that context, and the renderer compiles its
  // shaders as GLSL ES 3.00.
  setenv("ML_GL_ES", "1", 1);
  // The browser does not name its rasteriser to WebGL (its renderer is "WebKit WebGL" or the like),
  // so the page tells: on the CPU, every sample and every texel of the sun's map costs frame time.
  if (args.msaa >= 0) setenv("ML_MSAA", std::to_string(args.msaa).c_str(), 1);
  else if (args.software) setenv("ML_MSAA", "0", 1);
  if (args.software) setenv("ML_SHADOW_MAP", "512", 0);
  // Sound goes through the browser's audio context.
  setenv("SDL_AUDIODRIVER", "emscripten", 0);
  page->display = OpenDisplay(540, 960, "Merge Lanes", false);
  if (!page->display) {
    WebPage::ReportState("failed", 1);
    return 1;
  }
  WebPage::Mark("display open");
  if (!args.load.empty()) return StartLoad(*page, args.load);
  GameSession& s = *page->session;
  s.SetInputBackend(page->display->input());
  s.SetScreenSize(page->display->screenWidth(), page->display->screenHeight());
  // Sound: the browser holds the audio context back until the first touch or key; before it the mixer
  // plays into nothing and the game runs silently.
  std::string audioError;
  if (auto audio = CreateSdlAudioBackend(&audioError)) Audio::SetBackend(std::move(audio));
  else Debug::LogWarning("no sound: " + audioError);
  s.Start();
  if (!args.script.empty()) {
    page->script = std::make_unique<ScriptRunner>(s, page->out, std::cerr);
    if (!page->script->Load(args.script)) {
      WebPage::ReportState("failed", page->script->exitCode());
      return 2;
    }
  }
  WebPage::Mark("game started");
  page->botWanted = args.bot;
  page->savedFingerprint = WebPage::SaveFolderFingerprint();
  g_page = page;
  WebPage::ReportState("loading");
  WebPage::RunLoop(&Frame, page);
  return 0;
}
