// A whole game in the test process, played through the driver as tools play it.
//
//   TestGame g;                    // shipped assets, in-memory preferences, seed 1
//   g.Boot();                      // or g.Boot("/path/to/fixture/tables")
//   auto st = g.Cmd(R"({"cmd":"state"})");
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Driver.h"
#include "Game.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "events/Events.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/SaveFiles.h"
#include "state/PlayerAttribute.h"

#ifndef HOLDOUT_SOURCE_ASSETS
#define HOLDOUT_SOURCE_ASSETS "assets"
#endif
#ifndef HOLDOUT_TEST_FIXTURES
#define HOLDOUT_TEST_FIXTURES "tests/fixtures"
#endif

class TestGame {
 public:
  GameOptions opts;
  TestGame() {
    opts.assets = HOLDOUT_SOURCE_ASSETS;
    opts.headless = true;
    opts.driver = true;
    opts.seed = 1;
  }
  // Boots on the shipped content, or on a folder of tables instead of assets/Data.
  void Boot(const std::string& dataDir = "") {
    ResetProcessState();
    if (!dataDir.empty()) opts.data = dataDir;
    std::vector<std::string> msgs;
    int status = 0;
    bool ok = game_.Boot(opts, msgs, status);
    std::string all;
    for (auto& m : msgs) all += m + "\n";
    ASSERT_TRUE(ok) << all;
    driver_ = std::make_unique<Driver>(game_.scene());
  }
  nlohmann::json Cmd(const std::string& line) { return nlohmann::json::parse(driver_->HandleLine(line)); }
  nlohmann::json Cmd(const char* line) { return Cmd(std::string(line)); }
  nlohmann::json Cmd(const nlohmann::json& cmd) { return driver_->Handle(cmd); }
  nlohmann::json State() { return Cmd(R"({"cmd":"state"})")["state"]; }
  void Advance(double seconds) { Cmd(nlohmann::json{{"cmd", "advance"}, {"seconds", seconds}}); }
  // A pointer event at a canvas point (from the top-left, y down), as a backend sends it.
  nlohmann::json Pointer(const char* phase, double x, double y, bool touch) {
    return Cmd(nlohmann::json{{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", y}, {"touch", touch}});
  }
  // A press and release at the centre of an object's rectangle; the answer to the release.
  nlohmann::json PointerTap(const std::string& path, bool touch = true) {
    nlohmann::json r = Cmd(nlohmann::json{{"cmd", "get"}, {"target", {{"path", path}}}})["object"]["rect"];
    double x = r[0].get<double>() + r[2].get<double>() / 2, y = r[1].get<double>() + r[3].get<double>() / 2;
    Pointer("down", x, y, touch);
    return Pointer("up", x, y, touch);
  }
  plat::Scene& scene() { return game_.scene(); }

 private:
  Game game_;
  std::unique_ptr<Driver> driver_;
};

inline std::string FixturePath(const std::string& rel) { return std::string(HOLDOUT_TEST_FIXTURES) + "/" + rel; }

// Boots on a folder of fixture tables and begins day 1 as a new game does: random sickness off, the
// game view over the menu, the day's board drawn and its first event entered.
inline void BootFixtureDay(TestGame& g, const std::string& fixture = "dayend") {
  g.Boot(FixturePath(fixture));
  g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
  g.scene().Find("Canvas/MenuView")->SetScale(0.f);
  g.scene().Find("Canvas/GameView")->SetScale(1.f);
  auto* ev = g.scene().FindComponent<Events>();
  ev->GenEvents();
  ev->GenFirstEvent();
  ev->EnterEvent(ev->firstEventId);
}
