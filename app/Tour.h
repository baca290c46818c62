// `holdout tour`: plays through every screen a player can reach and checks what each one shows.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

// How much room a label's text takes as the renderer lays it out, in design units.
struct TourLabel {
  plat::GameObject* object = nullptr;
  float width = 0, height = 0;  // the widest line, all lines together
};

// Draws the current frame: writes it to `file` when that is not empty, and lists every label
// it drew with the room its text took. Installed by the desktop renderer; without one the
// tour measures text with the layout's estimate and writes no pictures.
using TourRenderer =
    std::function<bool(plat::Scene&, const std::string& file, std::vector<TourLabel>& labels, std::string& err)>;
void SetTourRenderer(TourRenderer renderer);

// The checks of one screen; each problem is one line without the screen's name.
// `measured` holds the renderer's labels, or is null to estimate text sizes.
std::vector<std::string> CheckScreen(plat::Scene& scene, const std::vector<TourLabel>* measured);

// Where every object sits, over a few seconds of frames: the main menu as a fresh start
// shows it, so a menu after a return can be compared with it.
struct Placement {
  plat::Rect low, high;  // the smallest and largest x, y, w, h seen
  bool placed = false;   // under no view hidden at scale 0 (its rect means something)
  bool everVisible = false;
};
using Placements = std::map<std::string, Placement>;
Placements SamplePlacements(plat::Scene& scene, int frames);
// What differs on a menu after a return: objects moved or resized, missing, or views left open.
std::vector<std::string> ComparePlacements(const Placements& fresh, const Placements& now);

// `holdout tour [--size WxH] [--out DIR] [--known FILE] [--assets DIR] [--seed N]`; other game
// options (--data, --font, ...) are taken as the game takes them.
int RunTour(const std::vector<std::string>& args);
