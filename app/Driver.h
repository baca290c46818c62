// The headless driver: one JSON command in, one JSON answer out (see docs/driver.md).
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Scene.h"

class Driver {
 public:
  explicit Driver(plat::Scene& scene) : scene_(scene) {}
  // Handles one command line; never throws. Sets quit() on {"cmd":"quit"}.
  std::string HandleLine(const std::string& line);
  nlohmann::json Handle(const nlohmann::json& cmd);
  bool quit() const { return quit_; }

  // A renderer that can write the current frame (set by the desktop backend).
  static void SetScreenshotHook(std::function<bool(plat::Scene&, const std::string& file, std::string& err)> fn);

 private:
  nlohmann::json Tap(const nlohmann::json& cmd);
  nlohmann::json Pointer(const nlohmann::json& cmd);
  nlohmann::json Call(const nlohmann::json& cmd);
  nlohmann::json Get(const nlohmann::json& cmd);
  nlohmann::json Set(const nlohmann::json& cmd);
  nlohmann::json State(const nlohmann::json& cmd);
  nlohmann::json Screen(const nlohmann::json& cmd);
  nlohmann::json Prefs(const nlohmann::json& cmd);

  plat::Scene& scene_;
  bool quit_ = false;
  // The last screen's controls and pictures and the scene version each was read at: a screen that
  // has not changed since is answered without testing each control again.
  nlohmann::json controls_, pictures_;
  uint64_t controlsVersion_ = 0, picturesVersion_ = 0;
};

// Runs the driver loop over stdin/stdout until quit or end of input.
int RunDriverLoop(plat::Scene& scene);
