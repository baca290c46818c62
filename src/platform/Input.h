// Keyboard polling: a key pressed between frames is "down" during the next frame.
//
// Developer keys (the shortcuts that change the survivor or the save) answer only when
// they are enabled: with --dev on the desktop, and always under the driver.
#pragma once
#include <string>
#include <string_view>

namespace plat {

class Input {
 public:
  static void PressKey(const std::string& key);  // "S", "1", "Escape"
  // Asked several times a frame by name; a name is looked up without being copied.
  static bool GetKeyDown(std::string_view key);
  static bool GetDevKeyDown(std::string_view key);
  static void SetDevKeys(bool enabled);
  static bool DevKeys();
  // Frame boundaries (called by the scene).
  static void BeginFrame();
  static void EndFrame();
  static void Reset();
};

}  // namespace plat
