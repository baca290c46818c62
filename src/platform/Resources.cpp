// Path resolution and confinement for every resource the game loads.
#include "platform/Resources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>

#include "platform/Log.h"

namespace plat {
namespace fs = std::filesystem;
namespace {
fs::path g_root = "assets";
fs::path g_data;
std::unordered_set<std::string> g_known;  // the assets folder's files, when told (KnowFiles)

// The path inside the assets folder ("" for the folder itself), when it lies there by its name
// alone; else nothing.
std::optional<std::string> InsideRoot(const fs::path& p) {
  std::string root = g_root.lexically_normal().generic_string(), f = p.lexically_normal().generic_string();
  if (!root.empty() && root.back() == '/') root.pop_back();
  if (!f.empty() && f.back() == '/') f.pop_back();
  if (root.empty() || f.compare(0, root.size(), root) != 0) return std::nullopt;
  if (f.size() == root.size()) return std::string();
  if (f[root.size()] != '/') return std::nullopt;
  return f.substr(root.size() + 1);
}
// Whether `file` is `root` or lies under it, both with their links followed.
bool LiesUnder(const fs::path& root, const fs::path& file) {
  auto r = root.begin(), f = file.begin();
  for (; r != root.end(); ++r, ++f)
    if (f == file.end() || *r != *f) return false;
  return true;
}

// The real path of each folder looked in, found once until the folders are set again: following
// every link of a folder's path anew for each file was most of a look-up's system calls. Look-ups
// run on more than one thread (the tables are checked beside the scene's load).
std::mutex g_realMutex;
std::map<std::string, fs::path> g_real;

fs::path RealFolder(const fs::path& folder, std::error_code& ec) {
  std::lock_guard<std::mutex> lock(g_realMutex);
  auto it = g_real.find(folder.native());
  if (it != g_real.end()) return it->second;
  fs::path real = fs::canonical(folder, ec);
  if (ec) return {};
  return g_real.emplace(folder.native(), real).first->second;
}

void ForgetRealFolders() {
  std::lock_guard<std::mutex> lock(g_realMutex);
  g_real.clear();
}

// `candidate` (folder / relPath, which is there) with its links followed: the folder's real path
// and relPath when nothing under the folder on the way is a link, else the whole path followed.
fs::path RealFile(const fs::path& realFolder, const fs::path& folder, const fs::path& relPath,
                  const fs::path& candidate, bool candidateIsLink, std::error_code& ec) {
  bool plain = !candidateIsLink && !relPath.empty();
  fs::path at = folder;
  for (auto part = relPath.begin(); plain && part != relPath.end(); ++part) {
    if (*part == ".." || *part == ".") plain = false;
    if (std::next(part) == relPath.end()) break;  // the file itself: candidateIsLink
    at /= *part;
    if (plain && fs::is_symlink(fs::symlink_status(at, ec))) plain = false;
    if (ec) return {};
  }
  if (!plain) return fs::canonical(candidate, ec);
  return realFolder / relPath;
}
}  // namespace

void Resources::KnowFiles(std::vector<std::string> files) {
  g_known.clear();
  for (auto& f : files) g_known.insert(std::move(f));
}

void Resources::SetRoot(const fs::path& assets) {
  g_root = assets;
  ForgetRealFolders();
}
const fs::path& Resources::Root() { return g_root; }
void Resources::SetDataDir(const fs::path& dir) {
  g_data = dir;
  ForgetRealFolders();
}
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

std::optional<fs::path> Resources::Resolve(const std::string& resPath, const std::vector<std::string>& exts,
                                           std::string& whyNot) {
  whyNot.clear();
  if (!IsSafePath(resPath)) {
    Log("resource: refused path " + resPath);
    whyNot = "the path leaves its folder";
    return std::nullopt;
  }
  // Tables stay inside their own folder (--data, else <assets>/Data), the rest inside the assets.
  if (resPath.rfind("Data/", 0) == 0) {
    fs::path folder = g_data.empty() ? g_root / "Data" : g_data;
    return FindInFolder(folder, resPath.substr(5), exts, whyNot);
  }
  return FindInFolder(g_root, resPath, exts, whyNot);
}

std::optional<fs::path> Resources::Resolve(const std::string& resPath, const std::vector<std::string>& exts) {
  std::string why;
  auto file = Resolve(resPath, exts, why);
  // Said once per path: pictures are looked up every frame they are drawn.
  static std::set<std::string> told;
  if (!file && !why.empty() && IsSafePath(resPath) && told.insert(resPath).second)
    Log("resource: cannot use " + resPath + ": " + why);
  return file;
}

std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& relPath,
                                     const std::vector<std::string>& exts, std::string& whyNot) {
  whyNot.clear();
  const fs::path base = folder / relPath;
  std::vector<fs::path> candidates;
  for (const auto& e : exts) {
    fs::path c = base;
    c += e;
    candidates.push_back(c);
  }
  candidates.push_back(base);
  if (!g_known.empty() && InsideRoot(folder)) {
    for (const fs::path& c : candidates)
      if (auto rel = InsideRoot(c); rel && g_known.count(*rel)) return c;
    return std::nullopt;
  }
  std::error_code ec;
  for (const fs::path& c : candidates) {
    fs::file_status link = fs::symlink_status(c, ec);
    if (ec || !fs::exists(link)) continue;
    const fs::path realFolder = RealFolder(folder, ec);
    fs::path real;
    if (!ec) real = RealFile(realFolder, folder, c.lexically_relative(folder), c, fs::is_symlink(link), ec);
    if (ec) {
      whyNot = fs::is_symlink(link) ? "its link leads nowhere (" + ec.message() + ")" : ec.message();
      return std::nullopt;
    }
    // `real` has its links followed already: only the folder's own need following.
    if (!LiesUnder(realFolder, real)) {
      whyNot = "a link leads out of " + folder.string();
      return std::nullopt;
    }
    if (!fs::is_regular_file(real, ec)) {
      whyNot = fs::is_directory(real, ec) ? "it is a folder, not a file" : "it is not a regular file";
      return std::nullopt;
    }
    return c;
  }
  return std::nullopt;
}

bool StaysInFolder(const fs::path& folder, const fs::path& file) {
  std::error_code ec;
  fs::path root = fs::canonical(folder, ec);
  if (ec) return false;
  fs::path real = fs::weakly_canonical(file, ec);
  if (ec) return false;
  return LiesUnder(root, real);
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

std::optional<std::string> ReadFile(const fs::path& p, std::string* whyNot) {
  auto fail = [&](int err) -> std::optional<std::string> {
    if (whyNot) *whyNot = std::strerror(err);
    return std::nullopt;
  };
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return fail(errno);
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const int err = std::ferror(f) ? (errno ? errno : EIO) : 0;
  std::fclose(f);
  if (err) return fail(err);
  if (whyNot) whyNot->clear();
  return text;
}

}  // namespace plat
