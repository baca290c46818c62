// The page's frame loop and input: browser events become design-canvas taps and key presses.
#include "platform/web/WebPage.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/web/DomView.h"

extern "C" {
void hd_init();
void hd_screen(float* out);  // viewport width, height, then the insets top, right, bottom, left
void hd_stage(float scale, float x, float y, float w, float h);
void hd_first_frame();
void hd_fail(const char* text);
char* hd_query(const char* name);  // malloc'd value, null when absent
char* hd_browser_language();       // malloc'd navigator.language, null when absent
void hd_watch_visibility();
}

namespace plat::web {
namespace {
Scene* g_scene = nullptr;
DomView* g_view = nullptr;
double g_last = 0;
std::function<void()> g_afterFirstFrame;

void Frame() {
  double now = emscripten_get_now();
  float dt = static_cast<float>(std::clamp((now - g_last) / 1000.0, 0.0, 0.1));
  g_last = now;
  g_scene->Tick(dt);
  g_view->Sync();
}

// The canvas follows the page's shape; the stage (the canvas in CSS) is scaled and placed to match.
void FitStage() {
  Screen s = ReadScreen();
  CanvasFit fit = FitCanvas(s.size, s.safe);
  if (g_scene) {
    g_scene->SetScreen(s.size, s.safe);
    fit = g_scene->canvas();
  }
  hd_stage(fit.scale, fit.origin.x, fit.origin.y, fit.size.x, fit.size.y);
}
}  // namespace

Screen ReadScreen() {
  float v[6] = {kDesignWidth, kDesignHeight, 0, 0, 0, 0};
  hd_screen(v);
  return {{std::max(v[0], 1.f), std::max(v[1], 1.f)}, {v[2], v[3], v[4], v[5]}};
}

void InitPage() {
  hd_init();
  FitStage();
}

bool KnowPageFiles(const std::string& assetsDir, const std::string& listFile) {
  auto text = ReadFile(std::filesystem::path(assetsDir) / listFile);
  if (!text) return false;
  std::vector<std::string> files;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    if (!line.empty() && Resources::IsSafePath(line)) files.push_back(std::move(line));
    start = end + 1;
  }
  Resources::KnowFiles(std::move(files));
  return true;
}

void RunPage(Scene& scene, DomView& view, std::function<void()> afterFirstFrame) {
  g_scene = &scene;
  g_view = &view;
  g_afterFirstFrame = std::move(afterFirstFrame);
  g_last = emscripten_get_now();
  FitStage();
  view.Sync();
  hd_first_frame();
  hd_watch_visibility();
  emscripten_set_main_loop(Frame, 0, 0);
}

void ShowFailure(const std::string& text) {
  if (g_scene) {
    emscripten_cancel_main_loop();
    g_scene = nullptr;
    g_view = nullptr;
  }
  Log(text);
  hd_fail(text.c_str());
}

std::string BrowserLanguage() {
  char* v = hd_browser_language();
  if (!v) return {};
  std::string out(v);
  std::free(v);
  return out;
}

std::string QueryParam(const std::string& name, bool* has) {
  char* v = hd_query(name.c_str());
  if (has) *has = v != nullptr;
  if (!v) return {};
  std::string out(v);
  std::free(v);
  return out;
}

}  // namespace plat::web

using plat::web::g_scene;

// Pointer events from the page, in design units (y up): 0 down, 1 up, 2 move, 3 cancel; touch is a finger.
// The scene keeps the hover and decides what a press and release tap, as on the desktop.
// A tap's control runs at once, so the page shows what it opened before the next event comes:
// until the next frame the page would show the old screen while taps already reach the new one.
extern "C" EMSCRIPTEN_KEEPALIVE void hd_pointer(int kind, float x, float y, int touch) {
  if (!g_scene) return;
  using P = plat::Scene::PointerPhase;
  P phase = kind == 0 ? P::Down : kind == 1 ? P::Up : kind == 2 ? P::Move : P::Cancel;
  if (g_scene->Pointer(phase, {x, y}, touch != 0) && plat::web::g_view) plat::web::g_view->Sync();
}

// The page was hidden (0) or shows again (1): hidden, no time passes and the sounds hold. The clock
// restarts from the moment it comes back, so the time away is not one long frame.
extern "C" EMSCRIPTEN_KEEPALIVE void hd_visible(int visible) {
  if (!g_scene) return;
  if (visible && g_scene->paused()) plat::web::g_last = emscripten_get_now();
  g_scene->SetPaused(!visible);
}

// The first frame is on the screen (called by the page once it has painted it).
extern "C" EMSCRIPTEN_KEEPALIVE void hd_painted() {
  auto run = std::move(plat::web::g_afterFirstFrame);
  plat::web::g_afterFirstFrame = nullptr;
  if (run) run();
}

// Whether time stands still (window.__holdoutPaused), for the browser tests.
extern "C" EMSCRIPTEN_KEEPALIVE int hd_paused() { return g_scene && g_scene->paused() ? 1 : 0; }

// The page changed shape (a window resized, a phone turned): the canvas follows it.
extern "C" EMSCRIPTEN_KEEPALIVE void hd_resize() { plat::web::FitStage(); }

// The element of the control a tap at a design point would reach (0 for none): the page's
// window.__holdoutControlAt, so tests wait until a control can be tapped as a player would.
extern "C" EMSCRIPTEN_KEEPALIVE int hd_control_at(float x, float y) {
  if (!g_scene || !plat::web::g_view) return 0;
  auto hit = g_scene->HitTest({x, y});
  return hit.control ? plat::web::g_view->ElementOf(hit.control) : 0;
}

// Animations running now (window.__holdoutAnimations): screenshots wait for a still screen.
extern "C" EMSCRIPTEN_KEEPALIVE int hd_animations() {
  return g_scene ? static_cast<int>(g_scene->tweens().activeCount()) : 0;
}

// The i-th draw from [a, b) of a fresh generator (window.__holdoutRandomDraw): the browser tests
// check that one seed gives the same numbers here as on the desktop. The game's source is untouched.
extern "C" EMSCRIPTEN_KEEPALIVE int hd_random_draw(int seed, int a, int b, int i) {
  plat::Rng rng(static_cast<uint64_t>(seed));
  for (int k = 0; k < i; ++k) rng.Between(a, b);
  return static_cast<int>(rng.Between(a, b));
}

extern "C" EMSCRIPTEN_KEEPALIVE void hd_key(const char* name) {
  if (!g_scene || !name) return;
  // From an open dialog that holds the page's focus, the keyboard goes into it first.
  std::string key = name;
  int step = key == "Tab" || key == "Down" || key == "Right"      ? 1
             : key == "Shift+Tab" || key == "Up" || key == "Left" ? -1
                                                                  : 0;
  if (step && plat::web::g_view && plat::web::g_view->FocusIntoDialog(step)) return;
  plat::Input::PressKey(name);
}

// Assistive technology moved the page's focus to a control's element: the game's focus follows.
extern "C" EMSCRIPTEN_KEEPALIVE void hd_focus_control(int id) {
  if (!g_scene || !plat::web::g_view) return;
  plat::GameObject* o = plat::web::g_view->ObjectOf(id);
  if (o && g_scene->TakesInput(o) && g_scene->Focused() != o) {
    g_scene->SetFocus(o);
    plat::Scene::Touch();
  }
}

// Assistive technology pressed a control's element (a click on it, not a pointer on the screen):
// the control is tapped, through the same dispatch as the keyboard's Enter.
extern "C" EMSCRIPTEN_KEEPALIVE void hd_press(int id) {
  if (!g_scene || !plat::web::g_view) return;
  plat::GameObject* o = plat::web::g_view->ObjectOf(id);
  if (!o || !g_scene->TakesInput(o)) return;
  g_scene->SetFocus(o);
  g_scene->DispatchTap(o);
  plat::Scene::Touch();
}
