// The scene's signals: who hears an event, in which order, and that a listener gone is never called.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Signal.h"

namespace {
struct Ping {
  int n;
};
struct Other {};
}  // namespace

TEST(Signal, ListenersHearInTheirOrderThenInTheOrderTheyConnected) {
  plat::Signal<int> s;
  std::vector<std::string> heard;
  auto late = s.Connect([&](int n) { heard.push_back("late " + std::to_string(n)); }, 1);
  auto first = s.Connect([&](int n) { heard.push_back("first " + std::to_string(n)); }, 0);
  auto second = s.Connect([&](int n) { heard.push_back("second " + std::to_string(n)); }, 0);
  EXPECT_EQ(s.Emit(7), 3u);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 7", "second 7", "late 7"}));
}

TEST(Signal, AListenerGoneIsNotCalled) {
  plat::Signal<> s;
  int a = 0, b = 0;
  auto keep = s.Connect([&] { ++a; });
  {
    auto gone = s.Connect([&] { ++b; });
    s.Emit();
  }
  EXPECT_EQ(s.Emit(), 1u) << "the connection's end took its slot";
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);

  // One listener dropping another while the signal goes round: the dropped one is skipped.
  auto victim = std::make_unique<plat::Connection>();
  int victimCalls = 0;
  auto killer = s.Connect([&] { victim.reset(); }, -1);
  *victim = s.Connect([&] { ++victimCalls; });
  EXPECT_EQ(s.Emit(), 2u);
  EXPECT_EQ(victimCalls, 0);

  // A listener that disconnects itself while it runs.
  plat::Connection self;
  int selfCalls = 0;
  self = s.Connect([&] {
    ++selfCalls;
    self.Disconnect();
  });
  s.Emit();
  s.Emit();
  EXPECT_EQ(selfCalls, 1);
}

TEST(Signal, AConnectionMayOutliveItsSignalAndMovesKeepTheSlot) {
  plat::Connection c;
  {
    plat::Signal<> s;
    int calls = 0;
    plat::Connection moved = s.Connect([&] { ++calls; });
    c = std::move(moved);
    EXPECT_FALSE(moved.connected());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    s.Emit();
    EXPECT_EQ(calls, 1) << "the moved-to connection holds the slot";
    EXPECT_TRUE(c.connected());
  }
  EXPECT_FALSE(c.connected());
  c.Disconnect();  // nothing left to leave: no harm
}

TEST(Signal, TheSceneHasOneSignalPerEventType) {
  plat::Scene scene;
  int pings = 0, others = 0;
  auto p = scene.signals().Of<Ping>().Connect([&](const Ping& e) { pings += e.n; });
  auto o = scene.signals().Of<Other>().Connect([&](const Other&) { ++others; });
  EXPECT_EQ(scene.signals().Of<Ping>().Emit(Ping{3}), 1u);
  EXPECT_EQ(pings, 3);
  EXPECT_EQ(others, 0);
  plat::Scene another;
  EXPECT_EQ(another.signals().Of<Ping>().Emit(Ping{5}), 0u) << "signals belong to their scene";
  EXPECT_EQ(pings, 3);
}
