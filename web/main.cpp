// holdout in the browser: boots the game on the web backend (DOM view, browser audio, localStorage).
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "Game.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/SaveFiles.h"
#include "platform/Scene.h"
#include "platform/web/DomView.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebFiles.h"
#include "platform/web/WebMotion.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPrefs.h"

namespace web = plat::web;

namespace {
plat::GameObject* g_menu = nullptr;
}

// Whether the main menu shows: the game is between days, so the page may offer a new version
// (web/app/update.js) and reload on the player's tap without losing a day in play.
extern "C" EMSCRIPTEN_KEEPALIVE int hd_between_days() { return g_menu && g_menu->localScale().x == 1.f ? 1 : 0; }

int main() {
  plat::SetLogEcho(true);  // the console
  web::InitPage();
  GameOptions opts;
  opts.assets = "assets";  // the packed tables and scene; the fetched pictures and sounds are listed
  bool dev = false;
  web::QueryParam("dev", &dev);
  opts.dev = dev;
  // The player's language until they choose one in the settings: the browser's, Chinese otherwise.
  opts.systemLanguage = web::BrowserLanguage();
  // The menu shows first; the tables are checked in the task after it is painted, and content that
  // would break play still stops the game there with the checker's messages.
  opts.checkTablesLater = true;
  // The canvas takes the page's shape before anything reads a position.
  web::Screen screen = web::ReadScreen();
  opts.screenW = static_cast<int>(screen.size.x);
  opts.screenH = static_cast<int>(screen.size.y);
  opts.safe = screen.safe;
  std::string seed = web::QueryParam("seed");
  if (!seed.empty()) {
    std::string err;
    if (!ParseOptions({"--seed", seed}, opts, err)) plat::Log("holdout: " + err);
  }
  if (!web::KnowPageFiles("assets", "web-files.txt"))
    plat::Log("holdout: no list of the page's pictures and sounds; they will be reported missing");
  plat::Prefs::Use(web::OpenLocalStoragePrefs("holdout:"));
  plat::SaveFiles::Use(web::BrowserSaveFiles());
  static web::WebAudio audio;
  plat::Audio::SetBackend(&audio);

  // Game and view live as long as the page: main returns while the frame loop goes on.
  auto* game = new Game;
  std::vector<std::string> messages;
  int status = 0;
  auto fail = [](const std::vector<std::string>& why) {
    std::string text = "坚守 could not start:";
    for (auto& m : why) text += "\n" + m;
    web::ShowFailure(text);
  };
  if (!game->Boot(opts, messages, status)) {
    fail(messages);
    return status;
  }
  plat::Scene& scene = game->scene();
  web::FollowSystemMotion();
  auto* view = new web::DomView(scene);
  view->AddLiveRegion(scene.Find("Canvas/GameView/Journal"), web::LiveKind::Log);
  view->AddLiveRegion(scene.FindWithTag("Tips"), web::LiveKind::Status);
  view->AddLiveRegion(scene.Find("Canvas/GuideView/TextContent"), web::LiveKind::Log);  // the narration's lines
  g_menu = scene.Find("Canvas/MenuView");
  web::RunPage(scene, *view, [game, fail] {
    std::vector<std::string> found;
    int checkStatus = 0;
    if (!game->CheckTables(found, checkStatus)) fail(found);
  });
  return 0;
}
