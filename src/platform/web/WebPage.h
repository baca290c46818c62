// The web page around the scene: the frame loop on requestAnimationFrame, pointer and key input, the list of the page's
// files.
#pragma once
#include <functional>
#include <string>

#include "platform/Canvas.h"

namespace plat {
class Scene;
namespace web {
class DomView;

// Sets up the page (stage, input listeners, live regions); call before the game boots.
void InitPage();
// The page's viewport (CSS pixels) and the safe area's insets (env(safe-area-inset-*)).
struct Screen {
  Vec2 size;
  Insets safe;
};
Screen ReadScreen();
// The list of every file of the page's assets folder (one per line, relative to it): the preloaded
// package's and the pictures and sounds the browser fetches, which the virtual file system does not
// hold. Resource look-ups answer from it (Resources::KnowFiles) without asking the file system.
// False when the list cannot be read.
bool KnowPageFiles(const std::string& assetsDir, const std::string& listFile);
// Draws the first frame now, then runs one frame per animation frame of the browser. Returns at once;
// the scene and the view must live as long as the page. `afterFirstFrame` runs once, in the first task
// after the browser has painted that frame: work the first frame does not show waits for it.
void RunPage(Scene& scene, DomView& view, std::function<void()> afterFirstFrame = {});
// Stops the frames and the input, and shows why the game could not start (in place of the scene,
// when it shows already), on the page and in the console.
void ShowFailure(const std::string& text);
// The browser's language (navigator.language, "en-GB"), empty when it tells none.
std::string BrowserLanguage();
// The value of a query parameter of the page's address ("?seed=3"), empty when absent; true in has.
std::string QueryParam(const std::string& name, bool* has = nullptr);

}  // namespace web
}  // namespace plat
