// Resource loading by path, confined to the assets folder.
//
// A resource path is relative and has no extension ("Data/event",
// "Sprites/backpack/food", "Voices/soundEffect/door"); the loader tries the
// extensions that fit the kind of resource. A path that would leave the assets
// folder (absolute, "..", a backslash, a NUL) is refused and logged, never opened.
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

  // True when the path is relative and stays inside the folder it names.
  static bool IsSafePath(const std::string& resPath);

  // The file for a resource: the path itself, else the path + each extension in turn.
  // Refused paths log "resource: refused path P" and give nothing.
  static std::optional<std::filesystem::path> Resolve(const std::string& resPath,
                                                      const std::vector<std::string>& exts);

  // Whole text of a text resource (tries ".csv", ".txt", ".json", then the bare path).
  static std::optional<std::string> LoadText(const std::string& resPath);

  static const std::vector<std::string>& PictureExts();  // .svg, .png
  static const std::vector<std::string>& AudioExts();    // .ogg, .wav
};

// Reads a whole file; nothing when it cannot be opened.
std::optional<std::string> ReadFile(const std::filesystem::path& p);

}  // namespace plat
