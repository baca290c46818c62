// Key-down polling with one frame of latency, and the developer-key switch.
#include "platform/Input.h"

#include <set>

namespace plat {
namespace {
std::set<std::string> g_pending, g_down;
bool g_dev = false;
}  // namespace

void Input::PressKey(const std::string& key) { g_pending.insert(key); }
bool Input::GetKeyDown(const std::string& key) { return g_down.count(key) > 0; }
bool Input::GetDevKeyDown(const std::string& key) { return g_dev && g_down.count(key) > 0; }
void Input::SetDevKeys(bool enabled) { g_dev = enabled; }
bool Input::DevKeys() { return g_dev; }
void Input::BeginFrame() {
  g_down = std::move(g_pending);
  g_pending.clear();
}
void Input::EndFrame() { g_down.clear(); }
void Input::Reset() {
  g_pending.clear();
  g_down.clear();
}

}  // namespace plat
