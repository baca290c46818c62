// The writers' story report: what each button leads to, in words, and the events a story reaches.
#include "StoryReport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Check.h"

#ifndef HOLDOUT_SOURCE_ASSETS
#define HOLDOUT_SOURCE_ASSETS "assets"
#endif

namespace fs = std::filesystem;

namespace {

// Story 1 has a card (1) whose buttons schedule a follow-up (3) and end a locked card (4) that
// nothing opens, and a first event (2); story 2 has a card of its own (5).
const char* kEvents =
    "id,name,mode,type,properties,hasCondition,openEvent,timeSlot,duration,happenDaySlot,weight,repeatable,"
    "mutexEvent,\n"
    ",,,,,,,,,,,,,\n"
    ",,,,,,,,,,,,,\n"
    "1,水井,1|2,1,0,0,10,0,0,1~10,5,0,4|5,\n"
    "2,清晨,1,2,2,0,20,0,0,1~1,-1,0,0,\n"
    "3,来客,1|2,3,0,0,30,0,0,1~99,0,0,0,\n"
    "4,密室,1|2,1,0,1,1,0,0,1~60,5,0,0,\n"
    "5,河岸,2,1,0,0,1,0,0,1~60,5,0,0,\n";
const char* kChoices =
    "id,type,dependEvent,turnInterface,choices,turnEvent,specialCondition,specialTurnEvent,dataChangeType,"
    "dataChangeValue,overEvent,openEvent,endEvent,record,displayOnly,transition,soundEffect,\n"
    ",,,,,,,,,,,,,,,,,\n"
    ",,,,,,,,,,,,,,,,,\n"
    "1,0,1,0|,,0,0,0,0,0~0,0,0~0,0,0,0,0,0,\n"
    "10,0,1,1|井边没人。,打满两桶（3小时）|开枪|离开,11|12|1,0|1|0,0|13|0,0,0~0,0,0~0,0,0,0,0,0,\n"
    "11,1,1,2|两桶水。,离开,1,0,0,2|4,3~3|2~3,1,0~0,0,0,0,0,0,\n"
    "12,2,1,2|有人记住了你。,离开,1,0,0,1001|9001|6,1~1|-2~-2|1~2,0,3~2,0,你被盯上了。,0,1,door~0.5,\n"
    "13,0,1,2|枪声。,离开|再开一枪,1|11,0,0,0,0~0,0,0~0,4,0,0,0,0,\n"
    "20,0,2,1|天亮了。,起身,1,0,0,3|103,1~1|-50~-50,0,0~0,0,0,1,0,0,\n"
    "30,0,3,2|一个陌生人。,离开,1,0,0,1003|1000,1~1|0~1,0,0~0,0,0,0,0,0,\n";
const char* kRecords =
    "id,mode,record,happenDaySlot,weight,repeatable,\n"
    ",,,,,,\n"
    ",,,,,,\n"
    "1,1|2,第一天。,1~1,10,0,\n"
    "2,1,第二天。,2~5,10,0,\n";
const char* kPlayers =
    "id,name,desc,\n"
    ",,,\n"
    ",,,\n"
    "1,甲,,\n"
    "2,乙,,\n";

class StoryReport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("holdout-story-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (auto [name, text] :
         {std::pair{"event", kEvents}, {"choice", kChoices}, {"record", kRecords}, {"player", kPlayers}})
      std::ofstream(dir_ / (std::string(name) + ".csv"), std::ios::binary) << text;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Report(int mode) {
    std::ostringstream out;
    WriteStoryReport(out, dir_, mode, 60);
    return out.str();
  }

  fs::path dir_;
};

}  // namespace

TEST_F(StoryReport, SaysWhatEachButtonGivesTakesAndStarts) {
  const std::string r = Report(1);
  const std::string lines[] = {
      // Hours and amounts in words, the survivor's bonus of a scavenging row, the finished card.
      "- **打满两桶（3小时）** → 选项 11 · 用时 3小时，水 +2~3（甲除时间外每项多 1） · 完成\n",
      // What a row does besides its amounts, and the injury rule of its type.
      std::string("- **开枪** → 选项 12 · 受伤 +1，善恶 -2，材料 +1~2（乙材料 ×1.5；受了伤，除时间外按伤势减少） · ") +
          "安排「来客」在 2 天后 · 过场 · 音效 door（0.5 秒后） · 日志「你被盯上了。」\n",
      // The same button where its condition sends it, and a row met again further down.
      "- **开枪**（有枪时） → 选项 13 · 终结「密室」\n",
      "  - **再开一枪** → 选项 11 · 用时 3小时，水 +2~3（甲除时间外每项多 1） · 完成（见上文）\n",
      // A first event shows its amounts without the survivors' bonuses, and keeps them when display-only.
      "入口 选项 20 · 食物 +1，食物 -50%（只显示，不生效）\n",
      "每天的第一个事件 · 第 1~1 天 · 总是最先 · 只发生一次 · 有伤口时不出现\n",
      "事件板 · 第 1~10 天 · 权重 5 · 不与「密室」、「河岸」同时出现\n",
      // The scheduled follow-up, who schedules it, and a chance of death.
      "- 由「水井」的选项 12 安排在 2 天后\n",
      "入口 选项 30 · 留下伤口，可能死亡\n",
      // A locked card that no choice opens, and a journal line no day end draws.
      "**没有选项开启它：它不会出现。**\n",
      "- 1 · 第 1~1 天 · 权重 10 · 只出现一次：第一天。 **（不会出现：happenDaySlot: no day end draws this line",
      "- 2 · 第 2~5 天 · 权重 10 · 只出现一次：第二天。\n",
  };
  for (const std::string& line : lines) EXPECT_NE(r.find(line), std::string::npos) << line << "\n---\n" << r;
  // The sections in play order, each event once.
  size_t first = r.find("### 清晨（2）"), board = r.find("### 水井（1）"), follow = r.find("### 来客（3）");
  EXPECT_TRUE(first < board && board < follow) << r;
  EXPECT_EQ(r.find("### 水井（1）", board + 1), std::string::npos) << r;
}

TEST_F(StoryReport, EachStoryHasOnlyItsOwnEvents) {
  const std::string one = Report(1), two = Report(2);
  EXPECT_EQ(one.find("### 河岸"), std::string::npos) << one;
  EXPECT_NE(two.find("### 河岸（5）"), std::string::npos) << two;
  EXPECT_EQ(two.find("清晨"), std::string::npos) << two;
  EXPECT_EQ(two.find("第二天。"), std::string::npos) << two;
  // Story 2 schedules the follow-up through the card it shares with story 1.
  EXPECT_NE(two.find("### 来客（3）"), std::string::npos) << two;
}

// The command writes the same report to a file, and refuses options it cannot use.
TEST_F(StoryReport, TheCommandWritesTheReport) {
  const fs::path out = dir_ / "story-1.md";
  ASSERT_EQ(RunCheck({"--story", "--mode", "1", "--assets", HOLDOUT_SOURCE_ASSETS, "--data", dir_.string(), "--out",
                      out.string()}),
            0);
  std::ifstream in(out, std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(file.str(), Report(1));
  EXPECT_EQ(RunCheck({"--story", "--mode", "zero", "--assets", HOLDOUT_SOURCE_ASSETS}), 2);
  EXPECT_EQ(RunCheck({"--mode", "1", "--assets", HOLDOUT_SOURCE_ASSETS}), 2);
}
