// `holdout save export|import FILE`: the saved game as one file, out of the store and into it.
#pragma once
#include <string>
#include <vector>

// Returns 0 when done, 1 when the save or the file was refused (the reason on stderr), 2 on a usage error.
int RunSave(const std::vector<std::string>& args);
