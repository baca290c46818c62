// Key-down polling with one frame of latency, and the developer-key switch.
#include "platform/Input.h"

#include <functional>
#include <set>

namespace plat {
namespace {
// std::less<> lets find take a string_view without building a std::string.
std::set<std::string, std::less<>> g_pending, g_down;
bool g_dev = false;
}  // namespace

void Input::PressKey(const std::string& key) { g_pending.insert(key); }
bool Input::GetKeyDown(std::string_view key) { return !g_down.empty() && g_down.find(key) != g_down.end(); }
bool Input::GetDevKeyDown(std::string_view key) { return g_dev && GetKeyDown(key); }
void Input::SetDevKeys(bool enabled) { g_dev = enabled; }
bool Input::DevKeys() { return g_dev; }
void Input::BeginFrame() {
  // Replaces the last frame's keys even if EndFrame did not run.
  g_down = std::move(g_pending);
  // A moved-from set has unspecified contents, so it is emptied here lest a key count in two
  // frames.
  g_pending.clear();
}
void Input::EndFrame() { g_down.clear(); }
void Input::Reset() {
  g_pending.clear();
  g_down.clear();
}

}  // namespace plat
