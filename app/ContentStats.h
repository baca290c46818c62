// `holdout check --stats`: what the tables hold, where days run short, what is never used.
#pragma once
#include <filesystem>
#include <ostream>

#include "data/TableCheck.h"

// When the day end draws journal lines: days 2 to successDay - 1, in the menu's two stories.
JournalDraws JournalDrawsFor(int successDay);

// Reads the four tables from dataDir and prints the report. `successDay` is the day the
// war ends (the day-end component's value in the scene). Returns the number of gaps found
// (days short of events, mechanics never used, choice rows never reached).
int PrintContentStats(std::ostream& out, const std::filesystem::path& dataDir, int successDay);
