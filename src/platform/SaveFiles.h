// Files that carry a saved game out of the game and back in: a file in a folder on the desktop,
// a download and an upload in the browser.
//
//   std::string where, why;
//   if (plat::SaveFiles::Get().Offer("holdout-save.json", text, where, why)) ...  // where it went
//   plat::SaveFiles::Get().Ask("holdout-save.json", [](std::optional<std::string> text, const std::string& why) {...});
#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class Str;
// Where the browser puts an offered file, and why a file was not taken (too large, wherever it
// came from; a file picked in the browser that could not be read), as the player is told.
// Declared here so that every build lists them for the translation checker.
extern const Str kBrowserDownloads;
extern const Str kFileTooLarge;
extern const Str kPickedUnreadable;

class SaveFiles {
 public:
  using Done = std::function<void(std::optional<std::string> text, const std::string& why)>;
  virtual ~SaveFiles() = default;
  // Gives `text` to the player as the file `name`: true with where it went, false with why.
  virtual bool Offer(const std::string& name, const std::string& text, std::string& where, std::string& why) = 0;
  // Asks the player for the file `name`; `done` gets its text, or why there is none. It runs at
  // once, or in a later frame when the player has picked a file (the browser's file picker).
  virtual void Ask(const std::string& name, Done done) = 0;

  static SaveFiles& Get();  // the files in use; without one, every request is refused with a reason
  static void Use(std::unique_ptr<SaveFiles> files);
};

// The largest file taken in: a saved game is a few kilobytes.
constexpr size_t kSaveFileLimit = 16u << 20;

// Files in one folder (the folder of the preference store on the desktop).
std::unique_ptr<SaveFiles> FolderSaveFiles(const std::filesystem::path& folder);
// Writes through a temporary file renamed over the old one, so a cut-short write leaves the
// last file whole; false with why.
bool WriteFileWhole(const std::filesystem::path& file, const std::string& text, std::string& why);
// The text of a file of at most `limit` bytes; none with why.
std::optional<std::string> ReadFileUpTo(const std::filesystem::path& file, size_t limit, std::string& why);

}  // namespace plat
