// Writes a frame as PNG with fast compression: screenshots are made often and read rarely.
#pragma once
#include <SDL.h>

#include <string>

namespace plat::sdl {
// Saves an ARGB8888 surface as an 8-bit RGB PNG; false with a reason on failure.
bool WritePng(SDL_Surface* surface, const std::string& file, std::string& err);
}  // namespace plat::sdl
