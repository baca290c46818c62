// Fuzzes the driver's command parser: each line of the input is one command to the running game.
//
// Commands that only ask for a lot of play time (long "advance" or "frames") are shortened:
// they are valid and would just make each run slow.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "Driver.h"
#include "FuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Driver driver(fuzz::BootedGame().scene());
  std::string in(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  int lines = 0;
  while (at <= in.size() && lines++ < 64) {
    size_t lf = in.find('\n', at);
    std::string line = in.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
    at = lf == std::string::npos ? in.size() + 1 : lf + 1;
    auto cmd = nlohmann::json::parse(line, nullptr, false);
    if (cmd.is_object()) {
      if (cmd.contains("seconds") && cmd["seconds"].is_number() && cmd["seconds"].get<double>() > 5) cmd["seconds"] = 5;
      if (cmd.contains("n") && cmd["n"].is_number() && cmd["n"].get<double>() > 300) cmd["n"] = 300;
      // No files from fuzzed input: the screenshot command writes where it is told.
      if (cmd.contains("cmd") && cmd["cmd"] == "screenshot") continue;
      line = cmd.dump();
    }
    std::string answer = driver.HandleLine(line);
    auto a = nlohmann::json::parse(answer, nullptr, false);
    // Every answer is one JSON object with "ok"; an internal error is a fault in the game.
    if (!a.is_object() || !a.contains("ok")) __builtin_trap();
    if (!a["ok"].get<bool>() && a.value("error", "").rfind("internal error", 0) == 0) {
      fprintf(stderr, "%s\n-> %s\n", line.c_str(), answer.c_str());
      __builtin_trap();
    }
  }
  fuzz::DrainLog();
  return 0;
}
