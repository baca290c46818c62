// Ring-buffered log shared by every component.
#include "platform/Log.h"

#include <cstdio>
#include <deque>
#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#endif

namespace plat {
namespace {
constexpr size_t kRing = 4096;
std::deque<std::string> g_ring;
std::vector<std::string> g_pending;
bool g_echo = false;
}  // namespace

void Log(const std::string& line) {
  if (g_echo) {
#ifdef __EMSCRIPTEN__
    // Straight to the console: the C library's formatted output costs the page's start more.
    emscripten_console_log(line.c_str());
#else
    std::fprintf(stderr, "%s\n", line.c_str());
#endif
  }
  g_ring.push_back(line);
  if (g_ring.size() > kRing) g_ring.pop_front();
  g_pending.push_back(line);
  if (g_pending.size() > kRing) g_pending.erase(g_pending.begin());
}

std::vector<std::string> TakeLogLines() {
  std::vector<std::string> out;
  out.swap(g_pending);
  return out;
}

std::vector<std::string> LogHistory() { return {g_ring.begin(), g_ring.end()}; }

void SetLogEcho(bool echo) { g_echo = echo; }

void ClearLog() {
  g_ring.clear();
  g_pending.clear();
}

}  // namespace plat
