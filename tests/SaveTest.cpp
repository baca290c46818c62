// The saved game: what is written, what comes back, what is refused, the new-game reset, and crash safety.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DriverTestUtil.h"
#include "day/SaveAndReload.h"
#include "events/EventController.h"
#include "events/Events.h"
#include "facilities/Facility.h"
#include "facilities/Garden.h"
#include "facilities/Trap.h"
#include "facilities/Well.h"
#include "journal/Record.h"
#include "platform/Scene.h"
#include "platform/Schema.h"

using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Equal bits ask for more than equal values: 0.f and -0.f compare equal as floats, but their bits
// differ in the sign.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// A game on the fixture tables (events 101-103 and 201, journal entry 1, survivors 1-6),
// with a play state in which every saved value differs from its reset value.
struct SaveGame {
  // The game owns the scene that the raw pointers below reach into, so those pointers are good
  // only while g lives.
  TestGame g;
  Events* ev = nullptr;
  Record* rec = nullptr;
  SaveAndReload* sr = nullptr;
  Facility *gardenF = nullptr, *trapF = nullptr, *wellF = nullptr, *fenceF = nullptr;
  Garden* garden = nullptr;
  Trap* trap = nullptr;
  Well* well = nullptr;

  // Each object found by path or tag is used at once without a check, so a renamed scene object
  // stops every test built on this struct right here.
  SaveGame() {
    g.Boot(FixturePath("dayend"));
    plat::Scene& s = g.scene();
    ev = s.FindComponent<Events>();
    rec = s.FindComponent<Record>();
    sr = s.FindWithTag("Canvas")->GetComponent<SaveAndReload>();
    gardenF = s.Find("Canvas/GameView/Shelter/Garden")->GetComponent<Facility>();
    trapF = s.Find("Canvas/GameView/Shelter/Trap")->GetComponent<Facility>();
    wellF = s.Find("Canvas/GameView/Shelter/Well")->GetComponent<Facility>();
    fenceF = s.Find("Canvas/GameView/Shelter/Fence")->GetComponent<Facility>();
    garden = s.FindComponent<Garden>();
    trap = s.FindComponent<Trap>();
    well = s.FindComponent<Well>();
  }

  PlayerAttribute& pa() { return PlayerAttribute::getInstance(); }

  // Tests compare the state after a reload with this one, so a value equal to its reset value
  // would hide a key that is never restored. isDie stays unset here; the test over the declared
  // fields sets it itself.
  void Play() {
    auto& p = pa();
    p.gameMode = 2;
    p.playerId = 4;
    p.day = 17;
    p.time = 11;
    int n = 1;
    // Each item gets its own multiple of three (3, 6, 9 and so on, in the order of the map), so
    // two counts swapped on the way through a save would show.
    for (auto& [k, v] : p.backpack) v = n++ * 3;
    p.backpack["medicineCount"] = -2;  // medicine has no floor
    p.hasWounded = true;
    p.hungry = -2;
    p.thirsty = 1;
    // 1.4f and 2.2f have no exact binary form: widened to double, 1.4f is about 1.39999998. Saving
    // must still write them in their short form, which the key test looks for in the text.
    p.injured = 1.4f;
    p.sick = 2.2f;
    p.ifTakeMedicine = true;
    p.ifBandageWound = true;
    p.ifAutoEat = false;
    p.ifAutoDrink = false;
    p.goodAndEvil = -7;
    // The repeated 2001 shows that the list keeps both duplicates and order.
    p.buffs = {2001, 2002, 2003, 2001};  // 2002 as the built fence gives it
    // The number of entries in needs is the top level, taken from the loaded tables so that it
    // follows the fixture.
    gardenF->facilityLevel = static_cast<int>(gardenF->needs.size());
    trapF->facilityLevel = 1;
    wellF->facilityLevel = 1;
    fenceF->facilityLevel = static_cast<int>(fenceF->needs.size());
    gardenF->useCount = 2;
    trapF->useCount = 1;
    wellF->useCount = 3;
    garden->growthDay = 3;
    trap->state = 1;
    well->growthDay = 2;
    ev->ClearAllEvents();
    // The ids are out of order on purpose: the saved events list must follow the cards' order on
    // the board, and sorting it would give 101, 102, 103.
    for (int id : {103, 101, 102}) ev->GenOneEvent(id);
    ev->postEvents.clear();
    // Maps a day to an event id. The save splits the map into two lists, here ids 201, 103 and
    // days 5, 9, matched by position.
    ev->postEvents[5] = 201;
    ev->postEvents[9] = 103;
    ev->repeatEventIds = {201, 102};
    ev->endEventIds = {101, 102, 103};
    ev->openEvents = {102, 103};
    ev->openPostEvents = {201, 101, 103};
    ev->firstEventId = 201;
    ev->ifAloneEvent = false;
    rec->recordId = 1;
    g.Advance(0.1);
  }

  std::vector<int> Cards() {
    std::vector<int> ids;
    // A cleared card can still hang under the board until its destruction is carried out, so cards
    // marked for it are not counted.
    for (auto* c : ev->gameObject->children())
      if (!c->pendingDestroy()) ids.push_back(c->GetComponent<EventController>()->eventId);
    return ids;
  }

  // Everything a reload must restore, as one value to compare.
  json Snapshot() {
    json j = g.State()["survivor"];
    // The raw bits stand beside the survivor's own numbers so that two equal snapshots also mean
    // two floats equal to the last bit.
    j["injuredBits"] = Bits(pa().injured);
    j["sickBits"] = Bits(pa().sick);
    // Position i in both lists belongs to the same entry of the map.
    std::vector<int> postDays, postIds;
    for (auto& [d, id] : ev->postEvents) postDays.push_back(d), postIds.push_back(id);
    j["facilities"] = {
        gardenF->facilityLevel, trapF->facilityLevel, wellF->facilityLevel, fenceF->facilityLevel, gardenF->useCount,
        trapF->useCount,        wellF->useCount,      garden->growthDay,    trap->state,           well->growthDay};
    j["cards"] = Cards();
    j["postDays"] = postDays;
    j["postIds"] = postIds;
    j["repeatEventIds"] = ev->repeatEventIds;
    j["endEventIds"] = ev->endEventIds;
    j["openEvents"] = ev->openEvents;
    j["openPostEvents"] = ev->openPostEvents;
    j["firstEventId"] = ev->firstEventId;
    j["ifAloneEvent"] = ev->ifAloneEvent;
    j["recordId"] = rec->recordId;
    return j;
  }

  // Another state altogether, so that a reload has something to undo.
  void Scramble() {
    pa().InitAttribute();
    for (auto* f : {gardenF, trapF, wellF, fenceF}) f->facilityLevel = 0, f->useCount = 0;
    garden->growthDay = 0;
    // State 3 differs from both the played 1 and the reset 0, so only a real restore brings 1
    // back.
    trap->state = 3;
    well->growthDay = 0;
    ev->ClearAllEvents();
    ev->GenOneEvent(101);
    ev->postEvents.clear();
    ev->postEvents[2] = 101;
    ev->repeatEventIds = {103};
    ev->endEventIds.clear();
    ev->openEvents = {101};
    ev->openPostEvents.clear();
    ev->firstEventId = 0;
    ev->ifAloneEvent = true;
    rec->recordId = 0;
    g.Advance(0.1);
  }

  // A missing save reads as empty text here, so use Has where the two must be told apart.
  std::string Stored() { return plat::Prefs::Get().Get("data").value_or(""); }
  bool Reload() {
    // The result is kept before time moves on. The short step afterwards lets work left for the
    // next frames finish before a test looks at the state.
    bool ok = sr->ReloadData();
    g.Advance(0.1);
    return ok;
  }
};

// The driver's state, less the sounds (reading the state takes them).
json StillState(TestGame& g) {
  json st = g.State();
  st.erase("sounds");
  return st;
}

json Reversed(json list) {
  // The list came in by value, so the caller's own copy keeps its order.
  std::reverse(list.begin(), list.end());
  return list;
}

}  // namespace

TEST(Save, WritesEveryKeyInOrder) {
  SaveGame s;
  s.Play();
  // Takes the lines logged so far, so that the log read after the save holds the save's line
  // alone.
  s.g.Cmd(R"({"cmd":"log"})");
  s.sr->SaveData();
  EXPECT_EQ(s.g.Cmd(R"({"cmd":"log"})")["lines"], json::array({"存档成功"}));
  EXPECT_TRUE(s.g.State()["save"].get<bool>());
  // The ordered type keeps the keys as they stand in the text. Plain json sorts them by name, and
  // the order check below would then mean nothing.
  ojson j = ojson::parse(s.Stored());
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  std::vector<std::string> expected = {"gameMode",
                                       "playerId",
                                       "day",
                                       "time",
                                       "foodCount",
                                       "waterCount",
                                       "medicineCount",
                                       "materialCount",
                                       "bandageCount",
                                       "gunCount",
                                       "manualCount",
                                       "glovesCount",
                                       "lanternCount",
                                       "manual2Count",
                                       "hasWounded",
                                       "hungry",
                                       "thirsty",
                                       "injured",
                                       "sick",
                                       "ifTakeMedicine",
                                       "ifBandageWound",
                                       "ifAutoEat",
                                       "ifAutoDrink",
                                       "isDie",
                                       "goodAndEvil",
                                       "buffs",
                                       "gardenLevel",
                                       "trapLevel",
                                       "wellLevel",
                                       "fenceLevel",
                                       "gardenUseCount",
                                       "trapUseCount",
                                       "wellUseCount",
                                       "gardenGrowthDay",
                                       "trapState",
                                       "wellgrowthDay",
                                       "events",
                                       "postEventsId",
                                       "postEventsDay",
                                       "repeatEventIds",
                                       "endEventIds",
                                       "openEvents",
                                       "openPostEvent",
                                       "firstEventId",
                                       "ifAloneEvent",
                                       "recordId"};
  // wellgrowthDay and openPostEvent are spelled as the stored keys are. A save lacking any one of
  // them is refused, so respelling a key would shut out existing saves.
  EXPECT_EQ(keys, expected);
  EXPECT_NE(s.Stored().find("\n    \"gameMode\": 2"), std::string::npos) << "pretty printed";
  EXPECT_EQ(j["events"], ojson({103, 101, 102}));
  EXPECT_EQ(j["postEventsId"], ojson({201, 103}));
  EXPECT_EQ(j["postEventsDay"], ojson({5, 9}));
  EXPECT_EQ(j["repeatEventIds"], ojson({201, 102})) << "first element first";
  // The play state holds 101, 102, 103, and the text holds them turned round. openEvents and
  // openPostEvent are turned round as well, while repeatEventIds is not.
  EXPECT_EQ(j["endEventIds"], ojson({103, 102, 101})) << "last element first";
  EXPECT_EQ(j["openEvents"], ojson({103, 102}));
  EXPECT_EQ(j["openPostEvent"], ojson({103, 101, 201}));
  EXPECT_EQ(j["buffs"], ojson({2001, 2002, 2003, 2001}));
  EXPECT_EQ(j["medicineCount"], -2);
  // The comma belongs to the check: it ends the number, so a longer form such as 2.200000047683716
  // does not match.
  EXPECT_NE(s.Stored().find("\"sick\": 2.2,"), std::string::npos) << s.Stored();
  EXPECT_NE(s.Stored().find("\"injured\": 1.4,"), std::string::npos);
}

TEST(Save, ReloadRestoresEverythingAndTheThreeListsComeBackReversed) {
  SaveGame s;
  s.Play();
  json before = s.Snapshot();
  s.sr->SaveData();
  s.Scramble();
  // Without a real difference here, a reload that did nothing would pass the comparison further
  // down.
  ASSERT_NE(s.Snapshot(), before);
  s.g.Cmd(R"({"cmd":"log"})");
  ASSERT_TRUE(s.Reload());
  json lines = s.g.Cmd(R"({"cmd":"log"})")["lines"];
  EXPECT_NE(std::find(lines.begin(), lines.end(), "读档成功"), lines.end()) << lines.dump();

  json expected = before;
  // Saving turns these lists round and loading keeps the stored order. openPostEvents starts as
  // 201, 101, 103, is stored as 103, 101, 201 and comes back that way.
  for (const char* k : {"endEventIds", "openEvents", "openPostEvents"}) expected[k] = Reversed(expected[k]);
  json after = s.Snapshot();
  EXPECT_EQ(after, expected);
  json views = s.g.State()["views"];
  EXPECT_NE(std::find(views.begin(), views.end(), "ChoicePanel"), views.end())
      << "the day's first event is entered again";

  // A second cycle puts the lists back in their first order.
  s.sr->SaveData();
  s.Scramble();
  ASSERT_TRUE(s.Reload());
  // The second save turns 103, 101, 201 round again, so the snapshot matches the first state
  // without any correction.
  EXPECT_EQ(s.Snapshot(), before);
}

TEST(Save, ReloadingTwiceFromOneSaveGivesTheSameStateAndOpensTheFirstEventEachTime) {
  SaveGame s;
  s.Play();
  s.sr->SaveData();
  plat::GameObject* panel = s.g.scene().Find("Canvas/GameView/ChoicePanel");
  ASSERT_NE(panel, nullptr);
  json first;
  for (int i = 0; i < 2; ++i) {
    // Hides the panel before each reload, so a scale of 1 afterwards can only come from that
    // reload entering the event.
    panel->SetScale(0.f);
    s.Scramble();
    ASSERT_TRUE(s.Reload());
    EXPECT_EQ(panel->localScale().x, 1.f) << "reload " << i;
    // The second result is held against the first reload and not against the played state, because
    // three lists come back reversed. Both reloads read the same text, so they must agree.
    if (i == 0)
      first = s.Snapshot();
    else
      EXPECT_EQ(s.Snapshot(), first);
  }
}

TEST(Save, FloatsReadBackBitForBit) {
  std::vector<float> values = {2.2f, 1.4f, 0.1f, 1e-7f, -0.5f, 123456.79f, 3.4028235e38f, 1e-40f, 0.f};
  // Adding 0.2f again and again piles up rounding: the second sum is 1.4000001, one float above
  // 1.4f. Such neighbours are lost if the text carries too few digits.
  float f = 1.0f;
  for (int i = 0; i < 15; ++i) values.push_back(f += 0.2f);  // the values day ends produce
  for (float v : values) {
    SaveAndReload::Data d;
    d.sick = v;
    // The negated copy tests the sign too. For 0.f it is -0.f, which keeps its bits only if the
    // minus sign is written and read.
    d.injured = -v;
    SaveAndReload::Data back;
    std::string why;
    ASSERT_TRUE(SaveAndReload::FromText(SaveAndReload::ToText(d), back, why)) << why;
    EXPECT_EQ(Bits(back.sick), Bits(v)) << v;
    EXPECT_EQ(Bits(back.injured), Bits(-v)) << v;
  }
  // And through the whole game.
  SaveGame s;
  s.Play();
  // This is the next float above 3.6f, so a save that rounded it to 3.6 would read back one step
  // lower and fail the bit check.
  s.pa().sick = 3.6000001f;
  s.pa().injured = 3.8000002f;
  s.sr->SaveData();
  s.Scramble();
  ASSERT_TRUE(s.Reload());
  EXPECT_EQ(Bits(s.pa().sick), Bits(3.6000001f));
  EXPECT_EQ(Bits(s.pa().injured), Bits(3.8000002f));
}

TEST(Save, BrokenSavesAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<std::string(ojson)> make;
    const char* reason;  // part of the logged reason
  };
  // The inner function runs after set has returned, so it captures the key and the value by copy.
  // It edits its own copy of the good save, so no case affects another.
  auto set = [](const char* key, ojson v) {
    return [key, v](ojson j) {
      j[key] = v;
      return j.dump(4);
    };
  };
  auto drop = [](const char* key) {
    return [key](ojson j) {
      j.erase(key);
      return j.dump(4);
    };
  };
  // The cases go from text that does not parse, through missing keys and wrong types, to values
  // out of range. Each edited record has a single fault, and the log must name the key at fault.
  // 5000000000 lies past the int limit of 2147483647, and the last case leaves one day for two
  // event ids.
  std::vector<Case> cases = {
      {"not JSON", [](ojson) { return std::string("{\"gameMode\": 1,"); }, "JSON"},
      {"cut short",
       [](ojson j) {
         std::string t = j.dump(4);
         return t.substr(0, t.size() / 2);
       },
       "JSON"},
      {"empty", [](ojson) { return std::string(); }, "JSON"},
      {"a list", [](ojson) { return std::string("[1, 2]"); }, "对象"},
      {"no day", drop("day"), "day"},
      {"no wellgrowthDay", drop("wellgrowthDay"), "wellgrowthDay"},
      {"no openPostEvent", drop("openPostEvent"), "openPostEvent"},
      {"day as text", set("day", "5"), "day"},
      {"day with a fraction", set("day", 5.5), "day"},
      {"day past int", set("day", 5000000000LL), "day"},
      {"sick as text", set("sick", "2.2"), "sick"},
      {"flag as number", set("hasWounded", 1), "hasWounded"},
      {"list as number", set("events", 101), "events"},
      {"list with text", set("endEventIds", ojson::array({101, "x"})), "endEventIds"},
      {"negative day", set("day", -1), "day"},
      {"day 0", set("day", 0), "day"},
      {"hour 31", set("time", 31), "time"},
      {"hour -1", set("time", -1), "time"},
      {"gameMode 0", set("gameMode", 0), "gameMode"},
      {"gameMode 6", set("gameMode", 6), "gameMode"},
      {"unknown survivor", set("playerId", 99), "playerId"},
      {"level past the top", set("gardenLevel", 99), "gardenLevel"},
      {"negative level", set("fenceLevel", -1), "fenceLevel"},
      {"negative use count", set("trapUseCount", -1), "trapUseCount"},
      {"unknown trap state", set("trapState", 2), "trapState"},
      {"pairs of unequal length", set("postEventsDay", ojson::array({5})), "postEventsDay"},
  };

  SaveGame s;
  s.Play();
  s.sr->SaveData();
  ojson good = ojson::parse(s.Stored());
  // The live state now differs from the good save. A broken save that was applied in part before
  // its bad key was found would therefore show.
  s.Scramble();
  s.g.Advance(5.0);  // let the journal finish typing so the state stands still
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.make(good);
    plat::Prefs::Get().Set("data", text);
    // Taken after the broken text is stored, so whatever the driver reports about the store is the
    // same on both sides of the comparison.
    json before = StillState(s.g);
    json mine = s.Snapshot();
    s.g.Cmd(R"({"cmd":"log"})");
    json r = s.g.Cmd(R"({"cmd":"call","target":{"tag":"Canvas","component":"SaveAndReload"},"method":"ReloadData"})");
    EXPECT_EQ(r["result"], false);
    json lines = s.g.Cmd(R"({"cmd":"log"})")["lines"];
    // One refusal gives one line, and rfind with position 0 asks that the line begin with the
    // given words.
    ASSERT_EQ(lines.size(), 1u) << lines.dump();
    EXPECT_EQ(lines[0].get<std::string>().rfind("读档失败", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].get<std::string>().find(c.reason), std::string::npos) << lines[0];
    // Lets time pass before comparing, so a change that would only show in a later frame is caught
    // too.
    s.g.Advance(0.1);
    EXPECT_EQ(StillState(s.g), before);
    EXPECT_EQ(s.Snapshot(), mine);
    EXPECT_EQ(s.Stored(), text) << "the stored text is left alone";
  }
  // The untouched save still loads.
  plat::Prefs::Get().Set("data", good.dump(4));
  // Shows that the record behind all the cases was valid, so each was refused for its own edit,
  // and that the refusals did not spoil later loading.
  EXPECT_TRUE(s.Reload());
}

TEST(Save, ReloadWithoutASaveDoesNothing) {
  SaveGame s;
  s.Play();
  s.g.Advance(5.0);
  json before = StillState(s.g);
  EXPECT_FALSE(s.Reload());
  EXPECT_EQ(StillState(s.g), before);
}

TEST(Save, InitDataDeletesTheSaveAndResetsPlay) {
  SaveGame s;
  s.Play();
  // Play leaves the once-only list and the journal's lines alone, so they are filled here to give
  // the reset something to clear.
  s.rec->repeatRecordIds = {1};
  s.rec->DisplayRecord("今天下了一场雨。");
  s.sr->SaveData();
  s.sr->InitData();
  EXPECT_FALSE(plat::Prefs::Get().Has("data"));
  EXPECT_FALSE(s.g.State()["save"].get<bool>());
  // The journal check below counts all children, even those waiting to be destroyed, so time must
  // pass before it.
  s.g.Advance(0.1);
  json sv = s.g.State()["survivor"];
  EXPECT_EQ(sv["playerId"], 6);
  EXPECT_EQ(sv["day"], 1);
  EXPECT_EQ(sv["backpack"]["foodCount"], 3);
  EXPECT_EQ(sv["buffs"], json::array());
  for (auto* f : {s.gardenF, s.trapF, s.wellF, s.fenceF}) EXPECT_EQ(f->facilityLevel, 0);
  for (auto* f : {s.gardenF, s.trapF, s.wellF}) EXPECT_EQ(f->useCount, 0);
  EXPECT_EQ(s.garden->growthDay, 0);
  EXPECT_EQ(s.trap->state, 0);
  EXPECT_EQ(s.well->growthDay, 0);
  EXPECT_TRUE(s.Cards().empty());
  EXPECT_TRUE(s.ev->postEvents.empty());
  EXPECT_TRUE(s.ev->repeatEventIds.empty());
  EXPECT_TRUE(s.ev->endEventIds.empty());
  EXPECT_TRUE(s.ev->openEvents.empty());
  EXPECT_TRUE(s.ev->openPostEvents.empty());
  EXPECT_EQ(s.ev->firstEventId, 0);
  EXPECT_TRUE(s.ev->ifAloneEvent);
  EXPECT_EQ(s.rec->recordId, 0);
  EXPECT_TRUE(s.rec->repeatRecordIds.empty());
  EXPECT_TRUE(s.rec->RecordContent->children().empty());
}

TEST(Save, ContinuingAfterADeathRestoresTheStartOfTheLastSavedDay) {
  SaveGame s;
  s.g.scene().Find("Canvas/MenuView")->SetScale(0.f);
  s.g.scene().Find("Canvas/GameView")->SetScale(1.f);
  // The order matters: the day's events are made, the first one is chosen, and only then does
  // firstEventId name the event to enter.
  s.ev->GenEvents();
  s.ev->GenFirstEvent();
  s.ev->EnterEvent(s.ev->firstEventId);
  s.g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
  s.g.Cmd(R"({"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay"})");
  // Nothing here calls SaveData: the day end saves by itself within this time. The snapshot is
  // therefore the start of day 2, the state the reload must bring back.
  s.g.Advance(4.5);
  json saved = s.Snapshot();
  // Changed after the save, so the backpack can only match again if it comes from the store.
  s.pa().backpack["foodCount"] = 0;
  s.pa().isDie = true;
  // Time for the death to lead back to the menu, which the next check makes sure of.
  s.g.Advance(7.0);
  ASSERT_EQ(s.g.scene().Find("Canvas/MenuView")->localScale().x, 1.f);
  ASSERT_TRUE(s.Reload());
  json after = s.Snapshot();
  EXPECT_EQ(after["day"], 2);
  EXPECT_EQ(after["backpack"], saved["backpack"]);
  EXPECT_EQ(after["cards"], saved["cards"]);
  EXPECT_EQ(after["recordId"], saved["recordId"]);
  // The line shown before the death must be cleared on reload; adding to it would leave two.
  ASSERT_EQ(s.rec->RecordContent->childCount(), 1u) << "the day's entry is the only line";
}

// The real game, killed at random moments while it saves again and again: the stored save is
// always a whole one that the game accepts.
TEST(SaveCrash, KillDuringRepeatedSavesNeverTearsTheSave) {
  // Writing to a pipe whose reader was killed would otherwise end the test process. With the
  // signal ignored, write returns -1 and the sending loop stops.
  signal(SIGPIPE, SIG_IGN);
  namespace fs = std::filesystem;
  // All runs share this one store, so each starts on what the last kill left behind. The process
  // id keeps test runs side by side apart.
  fs::path prefs = fs::temp_directory_path() / ("holdout-crash-" + std::to_string(getpid()) + ".db");
  fs::remove(prefs);
  std::random_device rd;
  unsigned seed = rd();
  std::mt19937 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);

  // This game stays in the test process and never opens the shared file. It supplies the loaded
  // tables that Acceptable and ReloadData need to judge each save.
  TestGame checker;
  checker.Boot(FixturePath("dayend"));
  auto* sr = checker.scene().FindWithTag("Canvas")->GetComponent<SaveAndReload>();

  // HOLDOUT_KILL_RUNS sets the number of kills for a long run (the test run does 20).
  const char* runsEnv = std::getenv("HOLDOUT_KILL_RUNS");
  // atoi gives 0 for text that is not a number, so such a setting falls back to 20 as an unset one
  // does.
  const int kRuns = runsEnv && std::atoi(runsEnv) > 0 ? std::atoi(runsEnv) : 20;
  int withSave = 0;
  // Pairs compare by run first, so save 2 of run 3 counts as newer than save 90 of run 2.
  std::pair<int, int> last{0, 0};  // (run, save number) of the last save read
  long savesSeen = 0;              // saves completed before the kills, as told by the save number they stored
  for (int run = 0; run < kRuns; ++run) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      // The child has to drop its copy of the writing end, or its standard input would never reach
      // an end.
      close(in[1]);
      close(out[0]);
      execl(HOLDOUT_BINARY, HOLDOUT_BINARY, "--headless", "--driver", "--assets", HOLDOUT_SOURCE_ASSETS, "--data",
            FixturePath("dayend").c_str(), "--prefs", prefs.c_str(), static_cast<char*>(nullptr));
      // Reached only if the program could not be started. _exit leaves without running the test
      // process's exit handlers in the copy, and the status check after waitpid then fails.
      _exit(127);
    }
    // With the parent's copies closed, a dead game shows up on both pipes: a write fails and a
    // read reports the end. Were they kept open, either call could block forever.
    close(in[0]);
    close(out[1]);
    // The kill comes after a number of answered saves plus a few microseconds, not after a
    // wall-clock time: a slow or busy machine is killed at the same points of its work as a fast one.
    const int killAfterSaves = std::uniform_int_distribution<int>(6, 120)(rng);
    const int killDelayUs = std::uniform_int_distribution<int>(0, 3000)(rng);
    // Reading on its own thread keeps the answers flowing while the main thread writes. If both
    // were done in turn, the two pipes could fill up and leave game and test waiting for each
    // other.
    std::thread killer([pid, fd = out[0], killAfterSaves, killDelayUs] {
      char buf[4096];
      // For 6 saves the loop waits for 18 lines. One read may bring more than that, so the kill
      // can come a little later than the chosen count.
      int lines = 0;
      ssize_t n;
      while (lines < 3 * killAfterSaves && (n = read(fd, buf, sizeof buf)) > 0)
        lines += static_cast<int>(std::count(buf, buf + n, '\n'));  // three answers (set, set, save) a save
      std::this_thread::sleep_for(std::chrono::microseconds(killDelayUs));
      kill(pid, SIGKILL);
      close(fd);
    });
    // Each save differs from the last: a new day, a longer list, other floats. The run goes
    // into the moral score and the save number into the day, so every save is told apart.
    for (int i = 1;; ++i) {
      // Save 90, for example, stores day 90, sick 0.1 * 10, 40 buffs and a trap probability of 90.
      // The changing length makes records grow and shrink, and the probability ties the second key
      // to the same save number.
      std::string cmds =
          json{
              {"cmd", "set"},
              {"target", {{"record", "PlayerAttribute"}}},
              {"fields",
               {{"day", i}, {"goodAndEvil", run}, {"sick", 0.1 * (i % 40)}, {"buffs", std::vector<int>(i % 50, 2001)}}}}
              .dump() +
          "\n" + json{{"cmd", "set"}, {"target", {{"component", "Trap"}}}, {"fields", {{"probability", i}}}}.dump() +
          "\n" + R"({"cmd":"call","target":{"tag":"Canvas","component":"SaveAndReload"},"method":"SaveData"})" + "\n";
      if (write(in[1], cmds.data(), cmds.size()) < 0) break;  // the game is gone
    }
    // Joined before waitpid: until the child is reaped its process id cannot go to another
    // process, so the kill cannot hit a stranger.
    killer.join();
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A game that ended by itself, by a crash or a failed start, must not count as a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "run " << run << " status " << status;

    // Read the store as the next start of the game would: SQLite rolls back a half-done write.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.c_str(), &db), SQLITE_OK);
    // Gives nothing when the row is missing and also when the table is, as after a kill before the
    // store was set up. In that case st stays null, which sqlite3_finalize accepts.
    auto read = [db](const char* key) {
      sqlite3_stmt* st = nullptr;
      std::optional<std::string> v;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied
        // into the string here.
        if (sqlite3_step(st) == SQLITE_ROW)
          v = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
      }
      sqlite3_finalize(st);
      return v;
    };
    std::optional<std::string> text = read("data"), extraText = read("dataExtra");
    sqlite3_close(db);
    if (!text) {
      // An empty store is fine only before the first save has been seen; later runs must at least
      // find the older save.
      EXPECT_EQ(withSave, 0) << "a save once written never disappears (run " << run << ")";
      continue;
    }
    ++withSave;
    SaveAndReload::Data d;
    std::string why;
    ASSERT_TRUE(SaveAndReload::FromText(*text, d, why)) << "run " << run << ": " << why << "\n" << *text;
    // FromText judges the form of the text; this judges the values, as ReloadData must before it
    // applies them.
    EXPECT_TRUE(sr->Acceptable(d, why)) << "run " << run << ": " << why;
    // The companion is written in the same transaction: it always belongs to the save beside it.
    SaveAndReload::Extra extra;
    ASSERT_TRUE(extraText && SaveAndReload::ExtraFromText(*extraText, extra, why)) << "run " << run << ": " << why;
    EXPECT_EQ(extra.trapProbability, d.day) << "run " << run;
    std::pair<int, int> now{d.goodAndEvil, d.day};
    EXPECT_GE(now, last) << "the old save or a newer one";
    last = now;
    // The save number counts from 1 within a run, so a last save of day 40 stands for 40 saves. A
    // save left over from an earlier run is not added, since it was counted then.
    if (d.goodAndEvil == run) savesSeen += d.day;
    // Only the main key is copied to the checker's store. A save without the companion key still
    // loads.
    plat::Prefs::Get().Set("data", *text);
    EXPECT_TRUE(sr->ReloadData()) << "run " << run;
  }
  // For the usual 20 runs this asks for at least 11 with a save, and the next line for more than
  // 100 saves.
  EXPECT_GT(withSave, kRuns / 2) << "most runs lived long enough to save";
  EXPECT_GT(savesSeen, 5L * kRuns) << "each run saved again and again before it was killed";
  std::printf("[ crash ] %d runs, %d with a save, %ld saves completed before the kills\n", kRuns, withSave, savesSeen);
  fs::remove(prefs);
  // A kill in the middle of a write can leave SQLite's rollback journal beside the store.
  fs::remove(prefs.string() + "-journal");
}

// A record stored by an earlier build of the game from the play state of Play(): what the game
// stores must stay the same byte for byte, or the saves players already have change meaning.
TEST(Save, StoresTheRecordByteForByteAsBefore) {
  // Opened as binary so that no line ending is translated before the comparison of bytes.
  std::ifstream in(FixturePath("save/played.json"), std::ios::binary);
  ASSERT_TRUE(in) << "fixture missing";
  // The extra parentheses keep this from being read as the declaration of a function.
  std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SaveGame s;
  s.Play();
  s.sr->SaveData();
  EXPECT_EQ(s.Stored(), golden);
  SaveAndReload::Data d;
  std::string why;
  ASSERT_TRUE(SaveAndReload::FromText(golden, d, why)) << why;
  // Reading and writing the text alone leaves the three reversed lists as they stand; only a save
  // and reload of the game turns them round.
  EXPECT_EQ(SaveAndReload::ToText(d), golden) << "read and written again, the record is unchanged";
}

// Every field the survivor's record declares comes back from a save: a field added to the
// record but not to the saved keys fails here.
TEST(Save, EveryDeclaredSurvivorFieldSurvivesASaveAndReload) {
  SaveGame s;
  s.Play();
  s.pa().isDie = true;
  // The fields come from the schema, so a newly declared one is checked without an edit to this
  // test.
  const plat::TypeDesc* td = plat::Schema::FindRecord("PlayerAttribute");
  ASSERT_NE(td, nullptr);
  // A record with its default values, used only to prove that each played value differs from them.
  PlayerAttribute fresh;
  json before;
  for (const plat::FieldDesc& f : td->fields) {
    before[f.name] = f.get(&s.pa());
    // A field still at its default would come back right even if it were never saved, so that
    // already counts as a failure.
    EXPECT_NE(before[f.name], f.get(&fresh)) << f.name << ": give it a played value in Play()";
  }
  s.sr->SaveData();
  s.Scramble();
  ASSERT_TRUE(s.Reload());
  for (const plat::FieldDesc& f : td->fields) EXPECT_EQ(f.get(&s.pa()), before[f.name]) << f.name;
  // Comparing whole objects also catches a key the driver shows without a declared field, or
  // leaves out.
  EXPECT_EQ(s.g.State()["survivor"], before) << "the driver's survivor is the declared fields";
}
