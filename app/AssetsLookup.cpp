// The assets lookup: the build tree, beside the binary, then the XDG data folders.
#include "AssetsLookup.h"

#include <cstdlib>
#include <system_error>

#ifdef HOLDOUT_HAVE_SDL
#include <SDL.h>
#endif

namespace fs = std::filesystem;

namespace {

// Splits a colon-separated list; empty and relative entries are dropped.
std::vector<fs::path> AbsoluteEntries(const std::string& list) {
  std::vector<fs::path> out;
  size_t start = 0;
  // The <= lets the last entry through when no colon follows it. "/a::b" gives "/a", then an empty
  // piece, then "b"; only "/a" is absolute and stays. An empty list makes one pass and yields
  // nothing.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    fs::path p = list.substr(start, end - start);
    if (p.is_absolute()) out.push_back(p);
    start = end + 1;
  }
  return out;
}

// Compares what the paths lead to on disk, not their text, so a symlinked or differently spelled
// folder still matches. A path that does not exist sets ec and gives false instead of throwing.
bool SameDir(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

// getenv returns null for an unset variable, which must not reach std::string; unset and empty
// look the same to callers.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::vector<AssetsCandidate> AssetsCandidates(const AssetsPlaces& p) {
  std::vector<AssetsCandidate> out;
  if (!p.sourceAssets.empty() && SameDir(p.exeDir, p.buildDir))
    out.push_back({p.sourceAssets, "the assets of the build tree " + p.buildDir.string()});
  // A binary in /opt/x/bin gives /opt/x/share/holdout. The ".." is folded as text only, without
  // asking the disk.
  if (!p.exeDir.empty())
    out.push_back({(p.exeDir / ".." / "share" / "holdout").lexically_normal(), "beside the binary"});
  fs::path dataHome = p.xdgDataHome;
  // A relative XDG_DATA_HOME is treated like an unset one. With no home either, dataHome stays
  // empty and this place is left out.
  if (!dataHome.is_absolute()) dataHome = p.home.empty() ? fs::path() : fs::path(p.home) / ".local" / "share";
  if (!dataHome.empty()) out.push_back({dataHome / "holdout", "XDG_DATA_HOME"});
  auto dirs = AbsoluteEntries(p.xdgDataDirs);
  // The defaults also apply when the variable is set but holds no absolute entry.
  if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
  for (auto& d : dirs) out.push_back({d / "holdout", "XDG_DATA_DIRS"});
  return out;
}

// The error_code overloads make a missing or unreadable folder a plain false, so the search moves
// on to the next candidate.
bool LooksLikeAssets(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "Data", ec) && fs::is_directory(dir / "Scenes", ec);
}

fs::path FindAssets(const AssetsPlaces& places, std::string& error) {
  auto candidates = AssetsCandidates(places);
  for (auto& c : candidates)
    if (LooksLikeAssets(c.dir)) return c.dir;
  error = "holdout: cannot find the game's assets (a folder with Data/ and Scenes/); looked in:";
  for (auto& c : candidates) error += "\n  " + c.dir.string() + "  (" + c.why + ")";
  error += "\n  Name the folder with --assets DIR.";
  return {};
}

AssetsPlaces ProcessAssetsPlaces() {
  AssetsPlaces p;
#ifdef HOLDOUT_HAVE_SDL
  if (char* base = SDL_GetBasePath()) {
    p.exeDir = base;
    SDL_free(base);
  }
#endif
  if (p.exeDir.empty()) {
    std::error_code ec;
    // If the link cannot be read, exeDir stays empty, which drops both the build tree and the
    // beside-the-binary candidates.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) p.exeDir = exe.parent_path();
  }
  // SDL's base path ends in a slash; the folder itself is what is compared and joined.
  if (!p.exeDir.empty() && !p.exeDir.has_filename()) p.exeDir = p.exeDir.parent_path();
#if defined(HOLDOUT_BUILD_DIR) && defined(HOLDOUT_SOURCE_ASSETS)
  p.buildDir = HOLDOUT_BUILD_DIR;
  p.sourceAssets = HOLDOUT_SOURCE_ASSETS;
#endif
  p.xdgDataHome = Env("XDG_DATA_HOME");
  p.xdgDataDirs = Env("XDG_DATA_DIRS");
  p.home = Env("HOME");
  return p;
}
