// Fuzzes the content checker: the input is four tables (event, choice, record, player)
// separated by lines "%%%%", written to a folder and checked as `holdout check` does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/TableCheck.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

static const fs::path& Dir() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("holdout-fuzz-check-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  static const char* const kNames[] = {"event.csv", "choice.csv", "record.csv", "player.csv"};
  const std::string sep = "\n%%%%\n";
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    fs::path file = Dir() / kNames[i];
    if (at == std::string::npos) {
      // Fewer parts than tables: the rest are missing files.
      fs::remove(file);
      continue;
    }
    size_t next = i < 3 ? in.find(sep, at) : std::string::npos;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << in.substr(at, next == std::string::npos ? std::string::npos : next - at);
    at = next == std::string::npos ? next : next + sep.size();
  }
  auto messages = CheckTables(Dir(), fs::path(HOLDOUT_SOURCE_ASSETS));
  for (auto& m : messages) (void)FormatMessage(m);
  (void)HasErrors(messages);
  plat::TakeLogLines();
  return 0;
}
