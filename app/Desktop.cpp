// The desktop game loop (window, input, audio, redraw on change) and offscreen screenshots.
#include "Desktop.h"
#include "platform/sdl/PngWriter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "Driver.h"
#include "Tour.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PictureFile.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Tween.h"
#include "platform/sdl/CookedPicture.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlPointer.h"

namespace desktop {

using namespace plat;
using namespace plat::sdl;

namespace {

const char* const kTitle = "坚守 Holdout";
// The frame rate while only slow decoration animates.
constexpr double kDecorationHz = 20;

bool InitText(std::string& err) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    err = std::string("cannot start the font renderer: ") + TTF_GetError();
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  return true;
}

// Draws the scene with the software renderer into a surface and saves it (when `file` is not
// empty): the screen's shape, sized so that the canvas is at the design resolution (one pixel per
// design unit). `labels` gets every label drawn and the room its text took.
bool RenderToPng(Scene& scene, const std::string& font, const std::string& file, std::string& err,
                 std::vector<DrawnLabel>* labels = nullptr) {
  if (!InitText(err)) return false;
  const CanvasFit& fit = scene.canvas();
  const int shotW = std::max(1, static_cast<int>(std::lround(fit.screen.x / fit.scale)));
  const int shotH = std::max(1, static_cast<int>(std::lround(fit.screen.y / fit.scale)));
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, shotW, shotH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surf) {
    err = std::string("cannot make the frame: ") + SDL_GetError();
    return false;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surf);
  bool ok = r != nullptr;
  if (!ok) err = std::string("cannot make the software renderer: ") + SDL_GetError();
  if (ok) {
    {
      Painter painter(r, font);
      painter.PaintInto(surf);
      painter.ReportLabels(labels);
      painter.Draw(scene, shotW, shotH);
      SDL_RenderFlush(r);
    }
    SDL_DestroyRenderer(r);
    if (!file.empty()) ok = WritePng(surf, file, err);
  }
  SDL_FreeSurface(surf);
  return ok;
}

// The drawings cooked when the game was built: beside the binary in the build tree, under the
// data folder once installed. Without them every drawing is rasterised, as it looks the same.
void UseCookedPictures() {
  char* base = SDL_GetBasePath();
  if (!base) return;
  const std::filesystem::path exe = base;
  SDL_free(base);
  std::error_code ec;
  for (const auto& dir : {exe / "cooked", (exe / ".." / "share" / "holdout-cooked").lexically_normal()})
    if (std::filesystem::is_directory(dir, ec)) {
      SetCookedDir(dir);
      return;
    }
}

void UseOffscreenSoftware() {
  // No window and no GPU: the offscreen video driver and the plain software renderer
  // (SDL's default renderer there would pull in a software OpenGL stack).
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

std::string KeyName(SDL_Keycode k, Uint16 mod) {
  switch (k) {
    case SDLK_TAB: return mod & KMOD_SHIFT ? "Shift+Tab" : "Tab";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Enter";
    case SDLK_SPACE: return "Space";
    default: break;
  }
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return std::string(1, static_cast<char>('1' + (k - SDLK_KP_1)));
  if (k == SDLK_KP_0) return "0";
  if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) return "Escape";
  return {};
}

void SetIcon(SDL_Window* w) {
  auto file = Resources::Resolve("Sprites/ui/icon", Resources::PictureExts());
  if (!file) return;  // the missing picture is not worth a line: the window has a default icon
  SDL_Surface* s = nullptr;
  std::string why;
  auto bytes = ReadFile(*file, &why);
  if (bytes) why = PictureRefusal(*file, *bytes);
  if (bytes && why.empty()) {
    if (SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()))) {
      s = file->extension() == ".svg" ? IMG_LoadSizedSVG_RW(rw, 128, 128) : IMG_LoadTyped_RW(rw, 0, "PNG");
      SDL_RWclose(rw);
    }
    if (!s) why = IMG_GetError();
  }
  if (!s) {
    Log("resource: cannot read picture " + file->string() + ": " + why);
    return;
  }
  SDL_SetWindowIcon(w, s);
  SDL_FreeSurface(s);
}

// OpenGL drawn by the processor (Mesa's llvmpipe and the like, on a machine without a GPU).
bool SoftwareOpenGl() {
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  const std::string n(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (n.find(soft) != std::string::npos) return true;
  return false;
}

// The window's renderer. No flag forces acceleration, so SDL_RENDER_DRIVER can still choose the
// software renderer; without a GPU it is chosen here too, as OpenGL on the processor spends far
// more on each frame, and loses the window's pixels on every present.
SDL_Renderer* MakeRenderer(SDL_Window* win) {
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!ren) ren = SDL_CreateRenderer(win, -1, 0);
  if (!ren || SDL_getenv("SDL_RENDER_DRIVER") || !SoftwareOpenGl()) return ren;
  SDL_DestroyRenderer(ren);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  ren = SDL_CreateRenderer(win, -1, 0);
  if (!ren) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    ren = SDL_CreateRenderer(win, -1, 0);
  }
  return ren;
}

// Shows the painted areas. The software renderer paints into the window's own pixels, so only
// those areas go to the display (a small pulsing line sends its own rectangle, not the whole
// window); other renderers present their whole frame.
void Present(SDL_Renderer* ren, SDL_Window* win, bool software, const std::vector<SDL_Rect>& areas, int outW,
             int outH) {
  long area = 0;
  for (const SDL_Rect& a : areas) area += static_cast<long>(a.w) * a.h;
  if (software && !areas.empty() && area < static_cast<long>(outW) * outH) {
    SDL_RenderFlush(ren);
    if (SDL_UpdateWindowSurfaceRects(win, areas.data(), static_cast<int>(areas.size())) == 0) return;
  }
  SDL_RenderPresent(ren);
}

// Memory the frame's pixels will take, touched on another thread while the game boots. Fresh memory
// costs a page fault for each 4 KiB on its first touch, and the frame, its full-screen pictures and
// their textures are megabytes that the main thread would otherwise fault in one page at a time as
// SDL clears them. The block is handed back to the heap (kept there, not returned to the system)
// just before the frame is drawn, where those allocations find it.
class WarmHeap {
 public:
  explicit WarmHeap(size_t bytes) {
#if defined(__GLIBC__)
    // Blocks of that size from the heap, not mapped for themselves (and unmapped when freed).
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(std::min<size_t>(bytes + 4096, 32 << 20)));
    block_ = std::malloc(bytes);
    if (block_)
      toucher_ = std::thread([p = static_cast<volatile char*>(block_), bytes] {
        for (size_t at = 0; at < bytes; at += 4096) p[at] = 0;
      });
#else
    (void)bytes;
#endif
  }
  ~WarmHeap() { Release(); }
  WarmHeap(const WarmHeap&) = delete;
  WarmHeap& operator=(const WarmHeap&) = delete;
  void Release() {
    if (toucher_.joinable()) toucher_.join();
    std::free(std::exchange(block_, nullptr));
  }

 private:
  void* block_ = nullptr;
  std::thread toucher_;
};

// Ends a run whose work is written (a screenshot's file, every answer printed) without taking
// the scene, the fonts and the caches down piece by piece for the system to drop them after: a
// tenth of such a run went to that. Builds with the address sanitizer return instead, so its leak
// check still sees the whole run.
void LeaveNow(int status) {
#if !defined(__SANITIZE_ADDRESS__)
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
#else
  (void)status;
#endif
}

std::string NoDisplayMessage(const std::string& why) {
  return "holdout: no display can be opened (" + why +
         ").\n"
         "  Without a display: `holdout --screenshot FILE.png [--driver-script FILE]` writes a frame,\n"
         "  and `holdout --headless --driver` plays the game through JSON commands (docs/driver.md).";
}

// Whether any display holds the middle of the rectangle: a place kept on a monitor that is gone
// would open the window where no one sees it.
bool OnSomeDisplay(const WindowPlace& p) {
  SDL_Point mid{p.x + p.w / 2, p.y + p.h / 2};
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(d, &r) == 0 && SDL_PointInRect(&mid, &r)) return true;
  }
  return false;
}

// The window takes the place and the fullscreen state the settings kept from the last run (a
// --size given on the command line wins over the kept size; --fullscreen is kept like the
// settings view's choice), then follows the settings view's fullscreen switch.
void PlaceWindow(SDL_Window* win, const GameOptions& opts) {
  const SettingsValues& kept = Settings::Current();
  if (kept.window && !opts.screenGiven) {
    SDL_SetWindowSize(win, kept.window->w, kept.window->h);
    if (OnSomeDisplay(*kept.window)) SDL_SetWindowPosition(win, kept.window->x, kept.window->y);
  }
  if (opts.fullscreen && !kept.fullscreen) {
    SettingsValues v = kept;
    v.fullscreen = true;
    Settings::Change(v);
  }
  auto follow = [win] {
    const bool want = Settings::Current().fullscreen;
    const bool is = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (want != is && SDL_SetWindowFullscreen(win, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
      Log(std::string("window: cannot switch fullscreen: ") + SDL_GetError());
  };
  Settings::SetFullscreenAvailable(true);
  Settings::OnChange(follow);
  follow();
}

// Where the window is while it is not fullscreen: what the next run opens at. The position kept is
// the window manager's frame's: a window placed before it shows is placed by its frame, so keeping
// the inside's position would move it down by the title bar on every run.
std::optional<WindowPlace> WindowedPlace(SDL_Window* win) {
  if (SDL_GetWindowFlags(win) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return std::nullopt;
  WindowPlace p;
  SDL_GetWindowPosition(win, &p.x, &p.y);
  SDL_GetWindowSize(win, &p.w, &p.h);
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(win, &top, &left, nullptr, nullptr) == 0) {
    p.x -= left;
    p.y -= top;
  }
  return p;
}

void KeepWindowPlace(const std::optional<WindowPlace>& place) {
  if (!place) return;
  const SettingsValues& kept = Settings::Current();
  if (kept.window && kept.window->x == place->x && kept.window->y == place->y && kept.window->w == place->w &&
      kept.window->h == place->h)
    return;
  SettingsValues v = kept;
  v.window = place;
  Settings::Change(v);
}

bool OpenScript(const std::string& file, std::ifstream& script) {
  if (file.empty()) return true;
  script.open(file);
  if (script) return true;
  std::cerr << "holdout: cannot read the driver script " << file << '\n';
  return false;
}

// Plays a driver script's commands, printing each answer; false when any was refused.
bool PlayScript(Scene& scene, const std::string& file, std::ifstream& script) {
  Driver driver(scene);
  bool ok = true;
  std::string line;
  int lineNo = 0;
  while (script.is_open() && std::getline(script, line)) {
    ++lineNo;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string answer = driver.HandleLine(line);
    std::cout << answer << '\n';
    auto parsed = nlohmann::json::parse(answer, nullptr, false);
    if (!parsed.is_object() || parsed.value("ok", false) != true) {
      std::cerr << "holdout: " << file << ':' << lineNo << ": " << answer << '\n';
      ok = false;
    }
    if (driver.quit()) break;
  }
  std::cout.flush();
  return ok;
}

}  // namespace

std::string DefaultPrefsFile(std::string& why) {
  char* dir = SDL_GetPrefPath("Holdout", "holdout");
  if (!dir) {
    why = SDL_GetError();
    return "";
  }
  std::string file = std::string(dir) + "prefs.sqlite";
  SDL_free(dir);
  return file;
}

void InstallScreenshotHook(const std::string& fontOption) {
  Driver::SetScreenshotHook([fontOption](Scene& scene, const std::string& file, std::string& err) {
    std::string font = PickFont(fontOption, err);
    if (font.empty()) return false;
    return RenderToPng(scene, font, file, err);
  });
}

bool CheckFontOption(const std::string& fontOption, std::string& error) {
  return fontOption.empty() || !PickFont(fontOption, error).empty();
}

void InstallTourRenderer() {
  UseOffscreenSoftware();
  UseCookedPictures();
  SetTourRenderer([](Scene& scene, const std::string& file, std::vector<TourLabel>& labels, std::string& err) {
    std::string font = PickFont("", err);
    if (font.empty()) return false;
    std::vector<DrawnLabel> drawn;
    if (!RenderToPng(scene, font, file, err, &drawn)) return false;
    labels.clear();
    for (auto& d : drawn) labels.push_back({d.object, d.width, d.height});
    return true;
  });
}

int RunScreenshot(GameOptions opts) {
  // The frame and the texture of a full-screen picture, a pixel per design unit, and room for the small
  // blocks that come between them.
  const Vec2 canvas = FitCanvas({static_cast<float>(opts.screenW), static_cast<float>(opts.screenH)}, opts.safe).size;
  WarmHeap warm(2 * static_cast<size_t>(canvas.x * canvas.y) * 4 + (256 << 10));
  UseOffscreenSoftware();
  UseCookedPictures();
  std::string err;
  std::string font = PickFont(opts.font, err);
  if (font.empty()) {
    std::cerr << err << '\n';
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::cerr << "holdout: cannot start SDL: " << SDL_GetError() << '\n';
    return 1;
  }
  if (!InitText(err)) {
    std::cerr << "holdout: " << err << '\n';
    return 1;
  }
  // The script drives the game as a test would: same commands, same answers.
  opts.driver = true;
  opts.checkTablesAlongside = true;
  std::ifstream script;
  if (!OpenScript(opts.driverScript, script)) return 2;
  Game game;
  int status = 0;
  if (!game.BootOrReport(opts, status)) return status;
  InstallScreenshotHook(font);
  // The frame is the desktop's: the settings view offers the window's fullscreen switch as a window does.
  Settings::SetFullscreenAvailable(true);
  const bool failed = !PlayScript(game.scene(), opts.driverScript, script);
  warm.Release();
  if (!RenderToPng(game.scene(), font, opts.screenshot, err)) {
    std::cerr << "holdout: " << err << '\n';
    return 1;
  }
  LeaveNow(failed ? 1 : 0);
  TTF_Quit();
  SDL_Quit();
  return failed ? 1 : 0;
}

int RunDesktop(GameOptions opts) {
  // Touch is handled as touch: no mouse events made up from fingers, and the reverse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << NoDisplayMessage(SDL_GetError()) << '\n';
    return 1;
  }
  // Without a display SDL falls back to drivers that show nothing; a window there is no use
  // unless someone asked for that driver on purpose.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(wanted && driver == wanted)) {
    SDL_Quit();
    std::cerr << NoDisplayMessage("no X11, Wayland or KMS display found") << '\n';
    return 1;
  }
  std::string err;
  std::string font = PickFont(opts.font, err);
  if (font.empty()) {
    std::cerr << err << '\n';
    SDL_Quit();
    return 2;
  }
  UseCookedPictures();
  if (!InitText(err)) {
    std::cerr << "holdout: " << err << '\n';
    return 1;
  }
  // Hidden until the settings have placed it.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  SDL_Window* win =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.screenGiven ? opts.screenW : 540,
                       opts.screenGiven ? opts.screenH : 960, flags);
  if (!win) {
    std::cerr << NoDisplayMessage(SDL_GetError()) << '\n';
    SDL_Quit();
    return 1;
  }
  SDL_Renderer* ren = MakeRenderer(win);
  if (!ren) {
    std::cerr << "holdout: cannot draw in the window: " << SDL_GetError() << '\n';
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 1;
  }

  SetLogEcho(true);
  if (opts.prefs.empty()) {
    std::string why;
    opts.prefs = DefaultPrefsFile(why);
    if (opts.prefs.empty()) Log("prefs: no folder for the saved game, it lasts this session only (" + why + ")");
  }
  std::ifstream script;
  if (!OpenScript(opts.driverScript, script)) {
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 2;
  }
  SdlAudio audio;
  if (audio.open()) Audio::SetBackend(&audio);
  int status = 0;
  Game game;
  if (!game.BootOrReport(opts, status)) {
    Audio::SetBackend(nullptr);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return status;
  }
  SetIcon(win);
  InstallScreenshotHook(font);
  Scene& scene = game.scene();
  PlaceWindow(win, opts);
  SDL_ShowWindow(win);
  std::optional<WindowPlace> windowed = WindowedPlace(win);
  if (!windowed) windowed = Settings::Current().window;  // opened fullscreen: the place it had before
  // A script brings the window to a view before the player takes over (the view a benchmark or
  // a designer wants to watch).
  if (script.is_open()) PlayScript(scene, opts.driverScript, script);

  {
    Painter painter(ren, font);
    // The software renderer draws into the window's own pixels, which stay from one frame to
    // the next; other renderers lose theirs on present, so frames are kept in a layer.
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(ren, &info) == 0 && info.name && std::string(info.name) == "software";
    painter.KeepFrameInLayer(!software);
    int outW = 0, outH = 0;
    // The canvas follows the window's shape; the painter places it on the window's pixels.
    auto fitWindow = [&] {
      SDL_GetRendererOutputSize(ren, &outW, &outH);
      scene.SetScreen({static_cast<float>(std::max(outW, 1)), static_cast<float>(std::max(outH, 1))});
      painter.Fit(scene.canvas().size, outW, outH);
    };
    fitWindow();
    // Window coordinates (points) to design units: high-DPI outputs have more pixels than points.
    auto toDesign = [&](float wx, float wy) {
      int ww = 1, wh = 1;
      SDL_GetWindowSize(win, &ww, &wh);
      return painter.ToDesign(wx * outW / std::max(ww, 1), wy * outH / std::max(wh, 1));
    };
    bool running = true, dirty = true;
    // Mouse and fingers go to the scene's one pointer path, which keeps the hover and the tap rule.
    SdlPointer pointer;
    pointer.mouseToCanvas = toDesign;
    pointer.fingerToCanvas = [&](float fx, float fy) { return painter.ToDesign(fx * outW, fy * outH); };
    uint64_t drawnVersion = 0;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    // Unfocused or minimised, the game pauses; it goes on from the moment it is back.
    bool focused = true, minimized = false;
    auto pauseIfAway = [&] {
      const bool away = !focused || minimized;
      if (!away && scene.paused()) last = SDL_GetPerformanceCounter();
      scene.SetPaused(away);
    };

    auto handle = [&](const SDL_Event& e) {
      if (pointer.Handle(scene, e)) return;
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
              e.window.event == SDL_WINDOWEVENT_RESTORED) {
            fitWindow();
            dirty = true;
          }
          if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            if (auto p = WindowedPlace(win)) windowed = p;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimized = true;
          if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
            minimized = false;
          pauseIfAway();
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: dirty = true; break;
        case SDL_KEYDOWN:
          if (!e.key.repeat) {
            std::string k = KeyName(e.key.keysym.sym, e.key.keysym.mod);
            if (!k.empty()) Input::PressKey(k);
          }
          break;
        default: break;
      }
    };

    int quietFrames = 0;  // frames in a row that changed nothing on screen
    while (running) {
      // Animating (or just changed): frames at 60 Hz, or at kDecorationHz while only slow
      // decoration runs (the menu's pulse, bob and cross-fade: Ambient tweens), which moves
      // at most a pixel or a few alpha levels a frame at that rate. Idle, or only hidden
      // objects animating for half a second: sleep until input comes, waking ten times a second
      // for the per-frame steps, and for sounds that are due. Input is handled as it comes, and
      // whatever it starts runs at 60 Hz. Paused, nothing moves: only input can change the screen.
      const bool moving = !scene.paused() && scene.tweens().activeCount() > 0;
      const bool busy = dirty || drawnVersion != Scene::Version() || moving;
      const bool lively = dirty || (!scene.paused() && scene.tweens().livelyCount() > 0);
      int timeout = 100;
      if (busy && quietFrames < 30) {
        double spent = (SDL_GetPerformanceCounter() - last) / freq;
        timeout = std::max(0, static_cast<int>(((lively ? 1.0 / 60 : 1.0 / kDecorationHz) - spent) * 1000));
      }
      float due = scene.paused() ? -1.f : Audio::SecondsToNextStart();
      if (due >= 0) timeout = std::min(timeout, static_cast<int>(std::ceil(due * 1000)));
      SDL_Event e;
      bool got = SDL_WaitEventTimeout(&e, timeout);
      if (got) quietFrames = 0;
      while (got) {
        handle(e);
        got = SDL_PollEvent(&e);
      }
      if (!running) break;
      uint64_t now = SDL_GetPerformanceCounter();
      float dt = static_cast<float>(std::clamp((now - last) / freq, 0.0, 0.1));
      last = now;
      scene.Tick(dt);
      ++quietFrames;
      if (dirty || drawnVersion != Scene::Version()) {
        drawnVersion = Scene::Version();
        if (dirty) painter.Invalidate();
        dirty = false;
        // The software renderer's pixels are the window's: fades and tints are blended there.
        if (software) painter.PaintInto(SDL_GetWindowSurface(win));
        // Only what changed is painted; animations of hidden objects change the version
        // without changing a step, and then nothing is painted or presented.
        if (painter.Update(scene, outW, outH)) {
          quietFrames = 0;
          Present(ren, win, software, painter.painted(), outW, outH);
        }
      }
    }
  }
  KeepWindowPlace(windowed);
  Audio::SetBackend(nullptr);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  TTF_Quit();
  SDL_Quit();
  return 0;
}

}  // namespace desktop
