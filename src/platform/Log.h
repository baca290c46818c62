// The game's log: lines go to stderr (unless muted) and to a ring buffer the driver reads.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Appends one line. Texts the game logs stand exactly as the game defines them.
void Log(const std::string& line);

// Lines logged since the previous call (the driver's `log` command).
std::vector<std::string> TakeLogLines();

// Every line still held by the ring buffer (the last 4096), oldest first.
std::vector<std::string> LogHistory();

// Headless runs and tests keep stderr quiet; the desktop game echoes lines.
void SetLogEcho(bool echo);

// Forgets everything held (tests).
void ClearLog();

}  // namespace plat
