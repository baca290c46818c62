// What the day end announces to the rest of the game (through the scene's signals, platform/Signal.h):
// the board, the shelter and the menu listen, so the day end names none of them.
#pragma once

// The survivor has lived into the next day. Heard under the black screen, after the day's eating,
// drinking, treatment and conditions, before the day number shows.
struct DayEnded {
  int day;  // the new day
};

// Who hears DayEnded first (the signal's order): the board draws the new cards, then the shelter
// advances, so the trap's catch draw follows the board's draws from the random source.
namespace DayEndedOrder {
constexpr int Board = 0;
constexpr int Shelter = 1;
}  // namespace DayEndedOrder

// The survivor died: heard once the death has been shown on the black screen, as the game view goes.
struct SurvivorDied {};

// The player left the end screen of a war survived.
struct EndScreenLeft {};
