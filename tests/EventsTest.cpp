// The event board: both weighted draws, the board draw, the first-event draw and the cards.
#include <gtest/gtest.h>

#include "EventsTestUtil.h"

using evtest::EvGame;
using nlohmann::json;

namespace {

// One forced draw, run on both the board and the journal. The two results have their own fields
// because the components apply different rules to weight -1, although the cases here agree.
struct DrawCase {
  const char* name;
  json weights;  // [id, weight] pairs in order
  std::vector<int> rng;
  int board;    // Events.GetRandomInListByWeight
  int journal;  // Record.GetRandomInListByWeight
};

}  // namespace

// The cases fit one rule: r runs from 0 to the sum of the weights, and the first entry whose
// running total reaches r wins. With [[1,3],[2,3]], r = 3 meets the total 3 of id 1, while r = 4
// needs the total 6 of id 2. A weight 0 in the middle leaves the total where it was, so an earlier
// entry has already taken that r; in front, it can still take r = 0.
TEST(WeightedDraw, BoardAndJournalDrawsOnForcedValues) {
  EvGame e;
  const DrawCase cases[] = {
      {"r=0 takes a leading weight 0", json::parse("[[7,0],[9,5]]"), {0}, 7, 7},
      {"r=1 passes it", json::parse("[[7,0],[9,5]]"), {1}, 9, 9},
      {"top of the range", json::parse("[[7,0],[9,5]]"), {5}, 9, 9},
      {"a tie goes to the earlier entry", json::parse("[[1,3],[2,3]]"), {3}, 1, 1},
      {"just past the tie", json::parse("[[1,3],[2,3]]"), {4}, 2, 2},
      {"a middle weight 0 is never drawn", json::parse("[[1,5],[2,0],[3,3]]"), {6}, 3, 3},
      {"end of the first entry", json::parse("[[1,5],[2,0],[3,3]]"), {5}, 1, 1},
      {"empty map", json::array(), {0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.Rng(c.rng);
    EXPECT_EQ(e.Board("GetRandomInListByWeight", {c.weights}), c.board);
    // The board draw has used up the queue, so the same values are queued again for the journal.
    e.Rng(c.rng);
    EXPECT_EQ(e.Call({{"component", "Record"}}, "GetRandomInListByWeight", {c.weights}), c.journal);
    // Whatever a draw left in the queue is dropped here, so that it can't reach the next case.
    plat::Random::ClearQueue();
  }
}

// Two entries weigh -1, and the earlier one, id 2, must win on the board.
TEST(WeightedDraw, OnlyTheBoardLetsWeightMinusOneWinAtOnce) {
  EvGame e;
  json w = json::parse("[[1,5],[2,-1],[3,-1]]");
  e.Rng({0});
  EXPECT_EQ(e.Board("GetRandomInListByWeight", {w}), 2);
  // The queued 0 has to survive the board draw, because the journal draw below takes it.
  EXPECT_EQ(e.State()["rng"], json::array({0})) << "the board's -1 rule draws no number";
  // The journal draws over 0..3 (sum 3) and the first entry takes r = 0.
  EXPECT_EQ(e.Call({{"component", "Record"}}, "GetRandomInListByWeight", {w}), 1);
}

// The weights add up to 6, so r has seven possible values, 0 to 6, and the log gives the range
// with an open end, as [0, 7). r = 6 still lands on the last entry; 7 is one too many and shows up
// in the log.
TEST(WeightedDraw, DrawsFromZeroToTheSumBothIncluded) {
  EvGame e;
  json w = json::parse("[[1,2],[2,4]]");
  e.Rng({6});
  EXPECT_EQ(e.Board("GetRandomInListByWeight", {w}), 2);
  e.Rng({7});
  e.Board("GetRandomInListByWeight", {w});
  EXPECT_TRUE(e.Logged("rng: queued value 7 outside [0, 7)"));
}

// Here the forced number is the index itself, so 2 picks 15 out of three entries and 3 is already
// out of range. An empty list gives 0, the same "nothing drawn" value as the weighted draw.
TEST(WeightedDraw, GetRandomInListIsUniformOverTheIndices) {
  EvGame e;
  e.Rng({2});
  EXPECT_EQ(e.Board("GetRandomInList", {json::array({4, 8, 15})}), 15);
  e.Rng({3});
  e.Board("GetRandomInList", {json::array({4, 8, 15})});
  EXPECT_TRUE(e.Logged("rng: queued value 3 outside [0, 3)"));
  EXPECT_EQ(e.Board("GetRandomInList", {json::array()}), 0);
}

namespace {

// One whole board draw on a given day and game mode. The order of cards matters, since it is the
// order in which the events were drawn.
struct BoardCase {
  const char* name;
  int day, mode;
  json board;            // fields of Events set before the draw
  std::vector<int> rng;  // card count first, then each weighted draw
  std::vector<int> cards;
};

}  // namespace

// A weight -1 pick takes no number, which is why some cases queue fewer values than they draw
// cards: {3, 6} asks for three cards, 112 and 113 come by weight -1, and the 6 goes to 114. No
// case forces a count of 1, because a fresh board would raise it to 2.
TEST(BoardDraw, CardsFollowTheDrawRules) {
  const BoardCase cases[] = {
      {"r=0 draws the leading weight 0 first", 1, 1, json::object(), {2, 0, 0}, {101, 102}},
      {"else the weight 5 comes first", 1, 1, json::object(), {2, 3, 0}, {102, 101}},
      {"mode 2 only in story mode 2, weight -1 first", 1, 2, json::object(), {2, 0}, {103, 101}},
      {"two weight -1 events in table order", 2, 1, json::object(), {3, 6}, {112, 113, 114}},
      {"mutexEvent keeps 132 off; the board stops when nothing is left", 4, 1, json::object(), {3, 0}, {131, 133}},
      {"mutexEvent 0 removes nothing", 6, 1, json::object(), {2, 0}, {135, 136}},
      {"hasCondition 1 needs openEvents", 5, 1, json::object(), {2, 0}, {142}},
      {"opened, it is drawn", 5, 1, {{"openEvents", {141}}}, {2, 0, 0}, {141, 142}},
      {"ended beats opened", 5, 1, {{"openEvents", {141}}, {"endEventIds", {141}}}, {2, 0}, {142}},
      {"board events ignore repeatEventIds", 1, 1, {{"repeatEventIds", {101, 102}}}, {2, 0, 0}, {101, 102}},
      {"a day without events gives an empty board", 50, 1, json::object(), {3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case keeps the opened, ended and remembered ids of one case out of the
    // next.
    EvGame e;
    e.SetSurvivor({{"day", c.day}, {"gameMode", c.mode}});
    if (!c.board.empty()) e.SetBoard(c.board);
    e.Rng(c.rng);
    e.Board("GenEvents");
    EXPECT_EQ(e.Cards(), c.cards);
    // A value left over would mean that fewer draws took a number than the case expects.
    EXPECT_EQ(e.State()["rng"], json::array()) << "every forced value was used";
  }
}

// Three cards are asked for on day 4, but 131 shuts out 132, so only 133 can follow and the third
// draw finds nothing. Logged compares whole lines, so "132" must be a line of its own and not part
// of a longer message.
TEST(BoardDraw, MutexRemovalsAreLoggedAndNonCandidatesIgnored) {
  EvGame e;
  e.SetSurvivor({{"day", 4}});
  e.Rng({3, 0});
  e.Board("GenEvents");
  EXPECT_TRUE(e.Logged("132"));
  EXPECT_FALSE(e.Logged("101")) << "101 is no candidate on day 4";
  EXPECT_TRUE(e.LoggedContaining("no board event left"));
}

// The board keeps its memory of the last draw in ifAloneEvent, so these draws must run in this
// order on one game. A forced count of 1 gives two cards while the flag is true and one card while
// it is false, and the flag then records which it was.
TEST(BoardDraw, NoTwoSingleCardBoardsInARow) {
  EvGame e;
  e.SetSurvivor({{"day", 3}});
  EXPECT_TRUE(e.BoardState()["ifAloneEvent"].get<bool>()) << "a fresh board counts as after a single card";
  // The count is 1, yet two draw values follow it, because the count is raised to 2.
  e.Rng({1, 0, 0});
  e.Board("GenEvents");
  EXPECT_EQ(e.Cards().size(), 2u);
  EXPECT_FALSE(e.BoardState()["ifAloneEvent"].get<bool>());
  e.Rng({1, 0});
  e.Board("GenEvents");
  EXPECT_EQ(e.Cards().size(), 1u);
  EXPECT_TRUE(e.BoardState()["ifAloneEvent"].get<bool>());
  e.Rng({1, 0, 0});
  e.Board("GenEvents");
  EXPECT_EQ(e.Cards().size(), 2u);
  e.Rng({3, 0, 0});
  // The draw before this left two cards and so a false flag; it is set by hand so that the check
  // below can see it being cleared.
  e.SetBoard({{"ifAloneEvent", true}});
  e.Board("GenEvents");
  EXPECT_FALSE(e.BoardState()["ifAloneEvent"].get<bool>());
}

TEST(BoardDraw, CardsShowNamesAndStartNotDone) {
  EvGame e;
  e.Rng({2, 0, 0});
  e.Board("GenEvents");
  json cards = e.BoardState()["cards"];
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0], json({{"eventId", 101}, {"isDone", false}, {"alpha", 1.0}}));
  // Read from the scene instead of the state, to check what the player sees: child 0 of a card is
  // its name and child 1 its done mark.
  json board = e.g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/Board/Events"}})")["object"];
  EXPECT_EQ(board["children"][0]["children"][0]["text"], "旧书店");
  EXPECT_FALSE(board["children"][0]["children"][1]["active"].get<bool>()) << "done mark hidden";
  EXPECT_TRUE(board["children"][0]["takesInput"].get<bool>());
  // Redrawing replaces every card at once.
  e.Rng({2, 3, 0});
  // r = 3 passes the weight 0 of 101 and picks 102, so the order turns round. Exactly two ids also
  // shows that the old cards are gone.
  e.Board("GenEvents");
  EXPECT_EQ(e.Cards(), (std::vector<int>{102, 101}));
}

namespace {

// repeatAfter is the complete repeatEventIds list after the draw, in order and with duplicates.
struct FirstCase {
  const char* name;
  int day;
  json survivor, board;
  std::vector<int> rng;
  int first;
  std::vector<int> repeatAfter;
};

}  // namespace

// For the weight rules r is forced to 3: event 211 takes it at weight 5, but halved to 2 its total
// falls short and 212 wins. Event 221 likewise loses it once its weight is 0. An empty rng list
// marks the cases that draw no number: a weight -1, a scheduled event, or no candidate.
TEST(FirstEventDraw, FollowsTheFirstEventRules) {
  const FirstCase cases[] = {
      {"r=0 draws the weight 0 event; not repeatable, it is remembered",
       10,
       json::object(),
       json::object(),
       {0},
       201,
       {201}},
      {"a remembered event is not drawn again", 10, json::object(), {{"repeatEventIds", {201}}}, {0}, 202, {201}},
      {"unless openPostEvents lists it, which remembers it again",
       10,
       json::object(),
       {{"repeatEventIds", {201}}, {"openPostEvents", {201}}},
       {0},
       201,
       {201, 201}},
      {"ended events still come as first events", 10, json::object(), {{"endEventIds", {201, 202}}}, {0}, 201, {201}},
      {"properties 1 at full weight", 11, json::object(), json::object(), {3}, 211, {}},
      {"properties 1 halved by buff 2002 (5 -> 2)", 11, {{"buffs", {2002}}}, json::object(), {3}, 212, {}},
      {"properties 2 while not wounded", 12, json::object(), json::object(), {3}, 221, {}},
      {"properties 2 weighs 0 while wounded", 12, {{"hasWounded", true}}, json::object(), {3}, 222, {}},
      {"hasCondition needs openPostEvents", 13, json::object(), json::object(), {0}, 232, {}},
      {"opened, its weight -1 wins", 13, json::object(), {{"openPostEvents", {231}}}, {}, 231, {}},
      {"a scheduled event overrides the draw, ended and out of its days",
       14,
       json::object(),
       {{"postEvents", json::parse("[[14,101]]")}, {"endEventIds", {101}}},
       {},
       101,
       {}},
      {"no candidate gives 0", 50, json::object(), json::object(), {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EvGame e;
    json s = c.survivor;
    s["day"] = c.day;
    e.SetSurvivor(s);
    if (!c.board.empty()) e.SetBoard(c.board);
    e.Rng(c.rng);
    e.Board("GenFirstEvent");
    json b = e.BoardState();
    EXPECT_EQ(b["firstEventId"], c.first);
    EXPECT_EQ(b["repeatEventIds"].get<std::vector<int>>(), c.repeatAfter);
    EXPECT_EQ(e.State()["rng"], json::array());
    EXPECT_TRUE(e.Logged(std::to_string(c.first))) << "the first event is logged";
    EXPECT_TRUE(b["cards"].empty()) << "the cards are left alone";
  }
}

// The entries are [day, event id] pairs. On day 14 the second one is used and the one for day 9 is
// passed over; comparing the full list shows that using an entry doesn't remove it.
TEST(FirstEventDraw, ScheduledEntryIsLoggedAndStays) {
  EvGame e;
  e.SetSurvivor({{"day", 14}});
  e.SetBoard({{"postEvents", json::parse("[[9,202],[14,101]]")}});
  e.Board("GenFirstEvent");
  EXPECT_TRUE(e.Logged("Post事件101"));
  EXPECT_EQ(e.BoardState()["postEvents"], json::parse("[[9,202],[14,101]]"));
}

// Day 50 has no candidate, so firstEventId is 0. Passing that 0 on to EnterEvent must leave the
// panel without a view and log the reason, so a caller may enter the result without checking it
// first.
TEST(FirstEventDraw, AnEmptyDrawOpensNothing) {
  EvGame e;
  e.SetSurvivor({{"day", 50}});
  e.Board("GenFirstEvent");
  e.Enter(e.BoardState()["firstEventId"].get<int>());
  EXPECT_TRUE(e.Panel()["view"].is_null());
  EXPECT_TRUE(e.LoggedContaining("no event 0 to enter"));
}
