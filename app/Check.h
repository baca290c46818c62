// `holdout check`: validates the tables and the scene file for designers.
#pragma once
#include <string>
#include <vector>

// Prints every problem (`file:line:column: message` for tables, `file: object/path: key:
// message` for the scene); returns 1 when any is an error, else 0. With --story it writes
// the proofreading report of each story (--mode M: only that one) instead, to --out or stdout.
int RunCheck(const std::vector<std::string>& args);
