// Soak play in the test run: 300 whole games of the real binary, every invariant checked after every step.
//
// Twelve tests (two story modes times six survivors), each 20 random games and 5 careful
// ones on fixed seeds, so ctest spreads them over its jobs and a break replays from the
// command in the failure message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#ifndef HOLDOUT_BINARY
#define HOLDOUT_BINARY "holdout"
#endif
#ifndef HOLDOUT_SOURCE_ASSETS
#define HOLDOUT_SOURCE_ASSETS "assets"
#endif

namespace {

struct SimRun {
  int status = -1;
  std::string out;
};

SimRun Sim(int mode, int player, const char* strategy, int games, int seed) {
  std::string cmd = std::string(HOLDOUT_BINARY) + " sim --check-invariants --games " + std::to_string(games) +
                    " --mode " + std::to_string(mode) + " --player " + std::to_string(player) + " --strategy " +
                    strategy + " --seed " + std::to_string(seed) + " --assets " + HOLDOUT_SOURCE_ASSETS + " 2>&1";
  SimRun r;
  r.out = "$ " + cmd + "\n";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

class ReliabilitySoak : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ReliabilitySoak, GamesKeepEveryInvariant) {
  auto [mode, player] = GetParam();
  const int seed = 9000 + mode * 10 + player;
  struct Part {
    const char* strategy;
    int games;
  } parts[] = {{"random", 20}, {"careful", 5}};
  for (const Part& part : parts) {
    SimRun r = Sim(mode, player, part.strategy, part.games, seed);
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m, std::regex(R"(invariants: (\d+) games, (\d+) steps, (\d+) save round trips, (\d+) breaks)")))
        << r.out;
    EXPECT_EQ(std::stoi(m[1]), part.games) << r.out;
    EXPECT_EQ(std::stoi(m[4]), 0) << r.out;
    EXPECT_GT(std::stol(m[2]), 20L * part.games) << "the bot played: " << r.out;
    EXPECT_GT(std::stoi(m[3]), 0) << "days ended and were reloaded: " << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(ModesAndSurvivors, ReliabilitySoak,
                         testing::Combine(testing::Values(1, 2), testing::Values(1, 2, 3, 4, 5, 6)),
                         [](const auto& info) {
                           return "mode" + std::to_string(std::get<0>(info.param)) + "_survivor" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
