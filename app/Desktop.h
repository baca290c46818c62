// The desktop game: a window with mouse, touch and keyboard, audio, and offscreen screenshots.
#pragma once
#include <string>

#include "Game.h"

namespace desktop {

// Plays the game in a window until it is closed; returns the exit status.
int RunDesktop(GameOptions opts);
// Boots without a window, plays the driver script (answers on stdout) and writes one frame.
int RunScreenshot(GameOptions opts);
// The preference store of a player who gives no --prefs: prefs.sqlite in the platform's
// per-user data folder (made when missing); empty, with why, when there is none.
std::string DefaultPrefsFile(std::string& why);
// Lets the driver's `screenshot` command render offscreen on demand.
void InstallScreenshotHook(const std::string& fontOption);
// False, with the message to print, when `--font FILE` names no usable font.
bool CheckFontOption(const std::string& fontOption, std::string& error);
// Lets `holdout tour` draw each screen offscreen, measuring its labels with the real font.
void InstallTourRenderer();

}  // namespace desktop
