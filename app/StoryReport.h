// `holdout check --story`: every event of a story as a player meets it, in words, for the
// writers to proofread: titles, texts, each button with its hours and conditions, and what
// each outcome gives and takes, following the buttons, the events a choice opens and the
// ones it schedules.
#pragma once
#include <filesystem>
#include <ostream>

// Writes the report of story `mode` in Markdown, from the four tables in dataDir. The
// journal lines are marked where no day end draws them (the war ends on `successDay`).
void WriteStoryReport(std::ostream& out, const std::filesystem::path& dataDir, int mode, int successDay);
