// Path resolution and confinement for every resource the game loads.
#include "platform/Resources.h"

#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace plat {
namespace fs = std::filesystem;
namespace {
fs::path g_root = "assets";
fs::path g_data;
}  // namespace

void Resources::SetRoot(const fs::path& assets) { g_root = assets; }
const fs::path& Resources::Root() { return g_root; }
void Resources::SetDataDir(const fs::path& dir) { g_data = dir; }
const fs::path& Resources::DataDir() { return g_data; }

bool Resources::IsSafePath(const std::string& p) {
  if (p.empty()) return false;
  if (p.find('\\') != std::string::npos || p.find('\0') != std::string::npos) return false;
  if (p.front() == '/' || p.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    std::string piece = p.substr(start, end - start);
    if (piece == ".." || (piece.empty() && end != p.size())) return false;
    start = end + 1;
  }
  return true;
}

std::optional<fs::path> Resources::Resolve(const std::string& resPath, const std::vector<std::string>& exts) {
  if (!IsSafePath(resPath)) {
    Log("resource: refused path " + resPath);
    return std::nullopt;
  }
  fs::path base;
  if (!g_data.empty() && resPath.rfind("Data/", 0) == 0) {
    base = g_data / resPath.substr(5);
  } else {
    base = g_root / resPath;
  }
  std::error_code ec;
  for (const auto& e : exts) {
    fs::path c = base;
    c += e;
    if (fs::is_regular_file(c, ec)) return c;
  }
  if (fs::is_regular_file(base, ec)) return base;
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& resPath) {
  auto p = Resolve(resPath, {".csv", ".txt", ".json"});
  if (!p) return std::nullopt;
  return ReadFile(*p);
}

const std::vector<std::string>& Resources::PictureExts() {
  static const std::vector<std::string> e{".svg", ".png"};
  return e;
}
const std::vector<std::string>& Resources::AudioExts() {
  static const std::vector<std::string> e{".ogg", ".wav"};
  return e;
}

std::optional<std::string> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace plat
