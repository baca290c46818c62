// `holdout sim`: whole games played headless by a bot, through the same components a player uses.
#pragma once
#include <string>
#include <vector>

int RunSim(const std::vector<std::string>& args);
