// `holdout sim`: whole games played headless by a bot, through the same components a player uses.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Scene.h"

class Driver;

int RunSim(const std::vector<std::string>& args);

// Whether the game refused the bot's step between two reads of `state.toast`: a refusal it caused
// counts one more in `refusals`. A toast still fading in from before (a refused upgrade, a refused
// drink) is no refusal of this step, nor is a step that went through and left the panel as it was
// (a choice whose outcome waits under the black fade).
bool RefusedBetween(const nlohmann::json& toastBefore, const nlohmann::json& toastAfter);

// The checks of `holdout sim --check-invariants`, one text per break (empty when all hold).
// After a step: no internal error in the log, the backpack holds exactly its ten keys, food
// and water are not below 0, at most one of the choice and finish panels is shown, and
// something can be tapped or is running. Reading it drains the log.
std::vector<std::string> StepInvariantBreaks(plat::Scene& scene, Driver& driver);
// Right after a day end saved: the save matches the play state, and reloading it at once
// (which enters the day's first event again) gives the same state back.
std::vector<std::string> SaveRoundTripBreaks(plat::Scene& scene);
