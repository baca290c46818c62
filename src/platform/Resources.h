// Resource loading by path, confined to the assets folder.
//
// A resource path is relative and has no extension ("Data/event",
// "Sprites/backpack/food", "Voices/soundEffect/door"); the loader tries the
// extensions that fit the kind of resource. A path that would leave the assets
// folder (absolute, "..", a backslash, a NUL) is refused and logged, never opened, and so
// is a file that a symbolic link inside the folder leads out of it.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Resources {
 public:
  // Root of the assets folder.
  static void SetRoot(const std::filesystem::path& assets);
  static const std::filesystem::path& Root();
  // A folder used instead of <assets>/Data for the "Data/..." resources (--data).
  static void SetDataDir(const std::filesystem::path& dir);
  static const std::filesystem::path& DataDir();

  // The assets folder holds exactly these files (paths relative to it, '/' between folders) and
  // no links, as a packed folder does: look-ups under it answer from the list and ask the file
  // system nothing. Files named here need not be there at all (the browser fetches them). An
  // empty list goes back to asking the file system.
  static void KnowFiles(std::vector<std::string> files);

  // True when the path is relative and stays inside the folder it names.
  static bool IsSafePath(const std::string& resPath);

  // The file for a resource: the path + each extension in turn, else the path itself.
  // Refused paths log "resource: refused path P" and give nothing; so does a file that
  // cannot be used (see FindInFolder), logged once as "resource: cannot use P: reason".
  static std::optional<std::filesystem::path> Resolve(const std::string& resPath, const std::vector<std::string>& exts);
  // The same, saying why a file that is there cannot be used (empty when nothing is there).
  static std::optional<std::filesystem::path> Resolve(const std::string& resPath, const std::vector<std::string>& exts,
                                                      std::string& whyNot);

  // Whole text of a text resource (tries ".csv", ".txt", ".json", then the bare path).
  static std::optional<std::string> LoadText(const std::string& resPath);

  static const std::vector<std::string>& PictureExts();  // .svg, .png
  static const std::vector<std::string>& AudioExts();    // .ogg, .wav
};

// The file `relPath` names inside `folder`: relPath + each extension in turn, else relPath
// itself. The first candidate that exists is the one: when it is not a regular file, or its
// real path (links followed) lies outside the folder's real path, or a link of it leads
// nowhere, nothing is returned and `whyNot` says why. Nothing there at all: `whyNot` empty.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder, const std::string& relPath,
                                                  const std::vector<std::string>& exts, std::string& whyNot);

// True when `file`, links followed, is inside `folder` (links followed).
bool StaysInFolder(const std::filesystem::path& folder, const std::filesystem::path& file);

// Reads a whole file; nothing when it cannot be read, with the system's reason in `whyNot`.
std::optional<std::string> ReadFile(const std::filesystem::path& p, std::string* whyNot = nullptr);

}  // namespace plat
