// Where the game finds its assets folder when no --assets names one.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The facts the lookup depends on, gathered once so a test can give its own.
struct AssetsPlaces {
  std::filesystem::path exeDir;        // the folder of the running binary; empty when unknown
  std::filesystem::path buildDir;      // the build tree this binary was made in
  std::filesystem::path sourceAssets;  // the assets that build tree was made from
  std::string xdgDataHome;             // $XDG_DATA_HOME, empty when unset
  std::string xdgDataDirs;             // $XDG_DATA_DIRS, empty when unset
  std::string home;                    // $HOME, empty when unset
};

struct AssetsCandidate {
  std::filesystem::path dir;
  std::string why;  // which rule named it, for the message when none is found
};

// The places to look, in order: the source assets when the binary sits in its build tree,
// ../share/holdout beside the binary, $XDG_DATA_HOME/holdout, then each $XDG_DATA_DIRS entry
// with /holdout (the XDG defaults when unset; relative entries are ignored, as XDG says).
std::vector<AssetsCandidate> AssetsCandidates(const AssetsPlaces& places);

// True when dir holds the game's content (its Data and Scenes folders).
bool LooksLikeAssets(const std::filesystem::path& dir);

// The first candidate that holds the game's content; empty, with a message naming every place
// looked in, when none does.
std::filesystem::path FindAssets(const AssetsPlaces& places, std::string& error);

// The places of this process: its binary's folder (SDL_GetBasePath where SDL is built in, else
// /proc/self/exe), its build tree, and the environment.
AssetsPlaces ProcessAssetsPlaces();
