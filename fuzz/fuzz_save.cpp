// Fuzzes the saved-game readers: the stored save and its companion, the backup, and an imported file.
//
// The first line of an input says which reader gets it:
//   "#backup"  the rest is the backup under "dataBackup", continued as 继续 offers it;
//   "#import"  the rest is a file taken in as `holdout save import FILE` takes it;
//   otherwise  the input is the save under "data", and what follows a line "#dataExtra",
//              when there is one, is its companion under "dataExtra".
#include <unistd.h>
#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzGame.h"
#include "day/OverDay.h"
#include "day/SaveAndReload.h"
#include "platform/Prefs.h"
#include "platform/SaveFiles.h"
#include "platform/headless/Headless.h"

namespace {

constexpr std::string_view kBackup = "#backup\n";
constexpr std::string_view kImport = "#import\n";
constexpr std::string_view kExtraLine = "\n#dataExtra\n";

bool Eat(std::string_view& input, std::string_view prefix) {
  if (input.substr(0, prefix.size()) != prefix) return false;
  input.remove_prefix(prefix.size());
  return true;
}

// One file per fuzzing process: parallel jobs must not read each other's input.
const std::filesystem::path& ImportFile() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("holdout-fuzz-save-" + std::to_string(getpid()) + ".json");
  return file;
}

// A restored game has to play on, save, and be read back as it was saved.
void PlayOn(plat::Scene& scene, SaveAndReload& sr) {
  // Its board, first event and journal run their frames.
  plat::headless::RunFrames(scene, 30);
  // Saving what was restored must give a save the game reads back, with the same companion,
  // and the save it replaced (one the game just read) kept as the backup.
  const std::string extra = SaveAndReload::ExtraToText(sr.CollectExtra());
  if (!sr.SaveData()) __builtin_trap();
  if (!sr.ReloadData()) __builtin_trap();
  if (SaveAndReload::ExtraToText(sr.CollectExtra()) != extra) __builtin_trap();
  if (!sr.BackupDay()) __builtin_trap();
  // And the day it restored can be ended: the day step works on every restored value.
  if (auto* od = scene.FindComponent<OverDay>()) {
    od->OverThisDay();
    plat::headless::RunFrames(scene, 270);
  }
}

// The stored save, with or without its companion.
bool ReloadStored(SaveAndReload& sr, plat::PrefStore& store, std::string_view input) {
  std::string_view data = input;
  std::optional<std::string> extra;
  if (auto at = input.find(kExtraLine); at != std::string_view::npos) {
    data = input.substr(0, at);
    extra = std::string(input.substr(at + kExtraLine.size()));
  }
  store.Set("data", std::string(data));
  if (extra) store.Set("dataExtra", *extra);
  if (!sr.ReloadData()) return false;
  // What the companion held is what the game now plays with; its diary may have gained the day's
  // entry, which a save made at the day end is written before.
  SaveAndReload::Extra stored;
  std::string why;
  if (extra && SaveAndReload::ExtraFromText(*extra, stored, why)) {
    SaveAndReload::Extra now = sr.CollectExtra();
    const size_t kept = stored.diary.size();
    if (now.diary.size() < kept || now.diary.size() > kept + 1 ||
        !std::equal(stored.diary.begin(), stored.diary.end(), now.diary.begin()))
      __builtin_trap();
    now.diary.resize(kept);
    if (SaveAndReload::ExtraToText(now) != SaveAndReload::ExtraToText(stored)) __builtin_trap();
  }
  return true;
}

// The backup: 继续 offers it exactly when it can be restored.
bool ReloadBackup(SaveAndReload& sr, plat::PrefStore& store, std::string_view input) {
  store.Set("dataBackup", std::string(input));
  const bool offered = sr.BackupDay().has_value();
  const bool restored = sr.ReloadBackup();
  if (offered != restored) __builtin_trap();
  return restored;
}

// A file taken in is the save the game then continues, and exports as it was read.
bool Import(SaveAndReload& sr, std::string_view input) {
  const auto& file = ImportFile();
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
  }
  std::string why;
  std::optional<std::string> text = plat::ReadFileUpTo(file, plat::kSaveFileLimit, why);
  std::filesystem::remove(file);
  if (!text) return false;
  SaveAndReload::Saved read;
  const bool readable = sr.ReadFile(*text, read, why);
  if (!sr.ImportText(*text, why)) {
    if (readable) __builtin_trap();  // a file that reads as a save is never refused
    return false;
  }
  if (!readable) __builtin_trap();
  if (!sr.ReloadData()) __builtin_trap();
  std::string exported;
  SaveAndReload::Saved back;
  if (!sr.ExportText(exported, why) || !sr.ReadFile(exported, back, why)) __builtin_trap();
  if (SaveAndReload::ToText(back.data) != SaveAndReload::ToText(read.data)) __builtin_trap();
  if (back.extra.has_value() != read.extra.has_value()) __builtin_trap();
  if (read.extra && SaveAndReload::ExtraToText(*back.extra) != SaveAndReload::ExtraToText(*read.extra))
    __builtin_trap();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Game& game = fuzz::BootedGame();
  plat::Scene& scene = game.scene();
  auto* sr = scene.FindWithTag("Canvas")->GetComponent<SaveAndReload>();
  // Each input starts from an empty store: nothing an earlier one saved is read back.
  auto& store = plat::Prefs::Get();
  for (const char* key : {"data", "dataExtra", "dataBackup"}) store.Delete(key);

  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  bool restored = false;
  if (Eat(input, kBackup))
    restored = ReloadBackup(*sr, store, input);
  else if (Eat(input, kImport))
    restored = Import(*sr, input);
  else
    restored = ReloadStored(*sr, store, input);
  if (restored) PlayOn(scene, *sr);
  fuzz::DrainLog();
  return 0;
}
