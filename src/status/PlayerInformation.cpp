// The status panel: a stateless redraw from the survivor every frame, the six care buttons and the dev keys.
#include "status/PlayerInformation.h"

#include <algorithm>
#include <array>

#include "journal/Record.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/UI.h"
#include "present/Tips.h"
#include "state/Numbers.h"
#include "state/PlayerAttribute.h"

// Keeps the survivor's status panel in step with the survivor and carries out the care buttons.
// Each Update compares the survivor with the copy kept from the last drawing, redraws everything
// if they differ, and then reads the dev keys. The buttons change only the survivor, check the
// supply before spending it, and leave the redraw to a later Update. Supplies are spent through
// numeric value codes: 3 for food, 4 for water, 5 for medicine and 7 for bandages. The
// registrations at the end expose the panel by name and report what it shows.
static const plat::Str kNoFood{"refuse.noFood", "你没有食物"};
static const plat::Str kNoWater{"refuse.noWater", "你没有水"};
static const plat::Str kNoMedicine{"refuse.noMedicine", "你没有药物"};
static const plat::Str kNoBandage{"refuse.noBandage", "你没有绷带"};
static const plat::Str kNoNeed{"refuse.noNeed", "你无需治疗"};
static const plat::Str kTookMedicine{"refuse.tookMedicine", "你已服药"};
static const plat::Str kBandaged{"refuse.bandaged", "你已包扎"};
// The refusals above are called for their text, while this one is handed to the journal as its
// source text.
static const plat::Str kOvereat{"journal.overeat", "不能再吃了！"};

// The number passed at the call takes the place of {n}, so hour 9 reads 9点 in the source text.
static const plat::Str kClock{"status.clock", "{n}点"};
static const plat::Str kDay{"status.day", "第{n}天"};

namespace {

// A panel object may be left unassigned; it is then skipped, and the same holds for the sounds and
// labels below.
void SetOn(plat::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

void Play(plat::GameObject* o) {
  if (o)
    if (auto* a = o->GetComponent<plat::AudioSource>()) a->Play();
}

void SetLabel(plat::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}

plat::Text* LabelOn(plat::GameObject* o) { return o ? o->GetComponentInChildren<plat::Text>() : nullptr; }

// Stages 1 to 3 each have an untreated and a treated sign; stage 0 and 4 and above show none.
void ShowStage(int stage, bool treated, std::array<plat::GameObject*, 3> plain,
               std::array<plat::GameObject*, 3> cured) {
  // All six signs are set on every call, so the sign of an earlier stage goes out by itself. Stage
  // 2 treated, for example, turns on cured[1] and turns off the other five.
  for (int i = 0; i < 3; ++i) {
    SetOn(plain[i], stage == i + 1 && !treated);
    SetOn(cured[i], stage == i + 1 && treated);
  }
}

int Count(const PlayerAttribute& pa, const char* key) {
  // A find instead of indexing, so that a missing key reads as 0 and drawing never adds an entry
  // to the backpack.
  auto it = pa.backpack.find(key);
  return it == pa.backpack.end() ? 0 : it->second;
}

}  // namespace

// Fetches the survivor on first use, so a button or a refresh called before Start still has one to
// work on.
PlayerAttribute& PlayerInformation::Survivor() {
  if (!_playerAttribute) _playerAttribute = &PlayerAttribute::getInstance();
  return *_playerAttribute;
}

void PlayerInformation::Start() {
  // Labels are looked up once and kept. An object that is unassigned or has no text yields null,
  // which SetLabel skips.
  FoodCount = LabelOn(Food);
  WaterCount = LabelOn(Water);
  MedicineCount = LabelOn(Medicine);
  MaterialCount = LabelOn(Material);
  BandageCount = LabelOn(Bandage);
  CurrentTime = LabelOn(Time);
  CurrentDay = LabelOn(Day);
  _playerAttribute = &PlayerAttribute::getInstance();
}

void PlayerInformation::Update() {
  // Drawing comes before the dev keys, so a change made by a key appears on the next frame.
  if (!ShowsSurvivor()) Refresh();
  DevKeys();
}

bool PlayerInformation::ShowsSurvivor() {
  // Before the first drawing the copy holds only defaults, which a real survivor could happen to
  // match.
  if (!drawn_) return false;
  const PlayerAttribute& pa = Survivor();
  const Shown& s = shown_;
  // This list has to cover everything Refresh reads. A newly drawn value must be added here, to
  // Shown and to Remember, or its changes will not reach the panel. The floats are compared
  // exactly because the copy was taken straight from them. The size test also keeps the walk below
  // from running past the end of the copy.
  if (pa.day != s.day || pa.time != s.time || pa.hungry != s.hungry || pa.thirsty != s.thirsty ||
      pa.injured != s.injured || pa.sick != s.sick || pa.hasWounded != s.hasWounded ||
      pa.ifTakeMedicine != s.ifTakeMedicine || pa.ifBandageWound != s.ifBandageWound || pa.ifAutoEat != s.ifAutoEat ||
      pa.ifAutoDrink != s.ifAutoDrink || plat::Locale::Generation() != s.language ||
      pa.backpack.size() != s.backpack.size())
    return false;
  // The copy was taken in the backpack's own iteration order, so the two can be walked in step,
  // entry against entry.
  auto at = s.backpack.begin();
  for (const auto& [key, count] : pa.backpack) {
    // The integer is compared first, which spares the string comparison when the count has
    // changed.
    if (count != at->second || key != at->first) return false;
    ++at;
  }
  return true;
}

void PlayerInformation::Remember() {
  const PlayerAttribute& pa = Survivor();
  Shown& s = shown_;
  // Copies the pairs, so later changes to the backpack leave the remembered counts alone and can
  // be detected.
  s.backpack.assign(pa.backpack.begin(), pa.backpack.end());
  s.day = pa.day;
  s.time = pa.time;
  s.hungry = pa.hungry;
  s.thirsty = pa.thirsty;
  s.injured = pa.injured;
  s.sick = pa.sick;
  s.hasWounded = pa.hasWounded;
  s.ifTakeMedicine = pa.ifTakeMedicine;
  s.ifBandageWound = pa.ifBandageWound;
  s.ifAutoEat = pa.ifAutoEat;
  s.ifAutoDrink = pa.ifAutoDrink;
  // The clock and day labels are built from translated text, so a language change must cause a
  // redraw even when the survivor has not changed.
  s.language = plat::Locale::Generation();
  drawn_ = true;
}

// Redraws the whole panel without asking whether anything changed; that test belongs to Update, so
// a direct call always draws.
void PlayerInformation::Refresh() {
  PlayerAttribute& pa = Survivor();
  SetLabel(FoodCount, std::to_string(Count(pa, "foodCount")));
  SetLabel(WaterCount, std::to_string(Count(pa, "waterCount")));
  SetLabel(MedicineCount, std::to_string(Count(pa, "medicineCount")));
  SetLabel(MaterialCount, std::to_string(Count(pa, "materialCount")));
  SetLabel(BandageCount, std::to_string(Count(pa, "bandageCount")));
  SetLabel(CurrentTime, kClock({{"n", std::to_string(pa.time)}}));
  SetLabel(CurrentDay, kDay({{"n", std::to_string(pa.day)}}));
  RefreshHungry();
  RefreshThirsty();
  RefreshInjured();
  RefreshSick();
  RefreshDying();
  SetOn(Wounded, pa.hasWounded);
  // The gear signs show possession, not quantity: a count of 1 and a count of 5 look the same.
  SetOn(Gun, Count(pa, "gunCount") > 0);
  SetOn(Gloves, Count(pa, "glovesCount") > 0);
  SetOn(Lantern, Count(pa, "lanternCount") > 0);
  SetOn(Manual, Count(pa, "manualCount") > 0);
  SetOn(Manual2, Count(pa, "manual2Count") > 0);
  SetOn(AutoEatSign, pa.ifAutoEat);
  SetOn(AutoDrinkSign, pa.ifAutoDrink);
  // Without this the next comparison would still fail and the panel would be redrawn every frame.
  Remember();
}

// Values outside the table (3 after the fatal meal, below -2) leave the indicators as they were.
void PlayerInformation::RefreshHungry() {
  int h = Survivor().hungry;
  if (h < -2 || h > 2) return;
  // Hunger 1 and 2 share the full sign, and 0 turns all three signs off.
  SetOn(Hungry_full, h == 1 || h == 2);
  SetOn(Hungry, h == -1);
  SetOn(Hungry_bad, h == -2);
}

void PlayerInformation::RefreshThirsty() {
  int t = Survivor().thirsty;
  // Thirst has no full sign, so its range ends at 0, which clears both signs. A value outside the
  // range leaves them as they were.
  if (t < -2 || t > 0) return;
  SetOn(Thirsty, t == -1);
  SetOn(Thirsty_bad, t == -2);
}

void PlayerInformation::RefreshInjured() {
  PlayerAttribute& pa = Survivor();
  // The condition is a float cut down to a whole stage: 2.5 shows the stage 2 sign, and 0.5 shows
  // none although the survivor is injured. The signs must be listed from stage 1 to stage 3 in
  // both arrays.
  ShowStage(TruncToInt(pa.injured), pa.ifBandageWound, {Injured_small, Injured, Injured_big},
            {Injured_samll_cure, Injured_cure, Injured_Big_cure});
}

void PlayerInformation::RefreshSick() {
  PlayerAttribute& pa = Survivor();
  // Works like the injury signs, with the medicine flag choosing between the plain and the treated
  // set.
  ShowStage(TruncToInt(pa.sick), pa.ifTakeMedicine, {Sick_small, Sick, Sick_big},
            {Sick_samll_cure, Sick_cure, Sick_Big_cure});
}

// 4.0 is where the day end lets the survivor die of either condition.
void PlayerInformation::RefreshDying() {
  PlayerAttribute& pa = Survivor();
  // This takes over where the stage signs stop: 3.9 still shows stage 3, while 4.0 shows no stage
  // sign and lights this one. Either condition is enough.
  SetOn(Dying, pa.sick >= 4.0f || pa.injured >= 4.0f);
}

void PlayerInformation::DevKeys() {
  PlayerAttribute& pa = Survivor();
  using plat::Input;
  // Each press adds one whole stage, so an injury of 0 becomes 1 and lights the first sign.
  if (Input::GetDevKeyDown("K")) pa.injured = std::max(0.f, pa.injured + 1.f);
  if (Input::GetDevKeyDown("J")) pa.sick = std::max(0.f, pa.sick + 1.f);
  if (Input::GetDevKeyDown("L")) pa.hasWounded = true;
  // Day and hour are plain additions to the fields; no day-end handling is run from here.
  if (Input::GetDevKeyDown("D")) pa.day += 1;
  if (Input::GetDevKeyDown("1")) pa.day += 1;
  if (Input::GetDevKeyDown("2")) pa.time += 1;
  // From here the keys go through ChangeValue with a value code. The key matches the code except
  // for 0, which sends 12, and key 6 adds ten instead of one.
  if (Input::GetDevKeyDown("3")) pa.ChangeValue(3, 1);
  if (Input::GetDevKeyDown("4")) pa.ChangeValue(4, 1);
  if (Input::GetDevKeyDown("5")) pa.ChangeValue(5, 1);
  if (Input::GetDevKeyDown("6")) pa.ChangeValue(6, 10);
  if (Input::GetDevKeyDown("7")) pa.ChangeValue(7, 1);
  if (Input::GetDevKeyDown("8")) pa.ChangeValue(8, 1);
  if (Input::GetDevKeyDown("9")) pa.ChangeValue(9, 1);
  if (Input::GetDevKeyDown("0")) pa.ChangeValue(12, 1);
  if (Input::GetDevKeyDown("G")) plat::Log(std::to_string(pa.goodAndEvil));
}

void PlayerInformation::Eat() {
  PlayerAttribute& pa = Survivor();
  // The supply is tested before anything changes, so a refused meal leaves both food and hunger as
  // they were.
  if (!pa.IfEnoughResource(3, 1)) {
    RefuseTip(Tips, kNoFood());
    return;
  }
  pa.ChangeValue(3, -1);
  // From -1 the meal brings hunger to 0 and only plays the sound. From 0 it reaches 1, which also
  // writes the overeating line. From 2 it reaches 3, which writes no line, plays no sound and sets
  // isDie.
  pa.hungry += 1;
  // The member Record hides the component type of the same name, hence the leading colons in the
  // lookup. Without a journal object the line is dropped and the meal still counts.
  if (pa.hungry == 1 || pa.hungry == 2)
    // Kept in Chinese like every journal line, shown in the language chosen.
    if (auto* r = Record ? Record->GetComponent<::Record>() : nullptr) r->DisplayRecord(kOvereat.source);
  // Eating is never refused for fullness: the meal that reaches 3 kills.
  if (pa.hungry < 3)
    Play(EatVoice);
  else
    pa.isDie = true;
}

void PlayerInformation::Drink() {
  PlayerAttribute& pa = Survivor();
  if (!pa.IfEnoughResource(4, 1)) {
    RefuseTip(Tips, kNoWater());
    return;
  }
  pa.ChangeValue(4, -1);
  pa.thirsty += 1;
  Play(DrinkVoice);
  // Thirst is capped at 0, so water cannot be drunk ahead: from 0 it rises to 1 and falls back to
  // 0, yet the unit of water is spent.
  if (pa.thirsty > 0) pa.thirsty = 0;
}

void PlayerInformation::TakeMedicine() {
  PlayerAttribute& pa = Survivor();
  // The order of the tests decides which refusal is shown: a healthy survivor without medicine is
  // told about the medicine. Nothing is spent until all three have passed.
  if (!pa.IfEnoughResource(5, 1)) return RefuseTip(Tips, kNoMedicine());
  // Only exactly 0 counts as healthy, so a sickness of 0.5 can be treated even though it shows no
  // sign yet.
  if (pa.sick == 0.f) return RefuseTip(Tips, kNoNeed());
  if (pa.ifTakeMedicine) return RefuseTip(Tips, kTookMedicine());
  pa.ChangeValue(5, -1);
  // The sickness value itself is not lowered here. The flag switches the sign to its treated form
  // and refuses another dose for as long as it stays set.
  pa.ifTakeMedicine = true;
  Play(TakeMedicineVoice);
}

// Follows the same order as TakeMedicine, with injured and the bandage flag. The separate
// hasWounded flag plays no part in the decision.
void PlayerInformation::BandageWound() {
  PlayerAttribute& pa = Survivor();
  if (!pa.IfEnoughResource(7, 1)) return RefuseTip(Tips, kNoBandage());
  if (pa.injured == 0.f) return RefuseTip(Tips, kNoNeed());
  if (pa.ifBandageWound) return RefuseTip(Tips, kBandaged());
  pa.ChangeValue(7, -1);
  pa.ifBandageWound = true;
  Play(BandageWoundVoice);
}

// Only flips the switch; no food is eaten here, and the sign follows at the next redraw.
void PlayerInformation::AutoEat() {
  Survivor().ifAutoEat = !Survivor().ifAutoEat;
  Play(ClickVoice);
}

// The counterpart of AutoEat for water, with the same click sound.
void PlayerInformation::AutoDrink() {
  Survivor().ifAutoDrink = !Survivor().ifAutoDrink;
  Play(ClickVoice);
}

// The list is kept by hand, so a new sign must be added here to appear in the status section.
// Unassigned objects are returned as null, and callers have to test for that.
std::vector<std::pair<const char*, plat::GameObject*>> PlayerInformation::Indicators() const {
  return {{"Hungry_full", Hungry_full},
          {"Hungry", Hungry},
          {"Hungry_bad", Hungry_bad},
          {"Thirsty", Thirsty},
          {"Thirsty_bad", Thirsty_bad},
          {"Injured_small", Injured_small},
          {"Injured", Injured},
          {"Injured_big", Injured_big},
          {"Injured_samll_cure", Injured_samll_cure},
          {"Injured_cure", Injured_cure},
          {"Injured_Big_cure", Injured_Big_cure},
          {"Sick_small", Sick_small},
          {"Sick", Sick},
          {"Sick_big", Sick_big},
          {"Sick_samll_cure", Sick_samll_cure},
          {"Sick_cure", Sick_cure},
          {"Sick_Big_cure", Sick_Big_cure},
          {"Wounded", Wounded},
          {"Dying", Dying},
          {"Gun", Gun},
          {"Manual", Manual},
          {"Gloves", Gloves},
          {"Lantern", Lantern},
          {"Manual2", Manual2},
          {"AutoEatSign", AutoEatSign},
          {"AutoDrinkSign", AutoDrinkSign}};
}

namespace {

// The label fields are taken at start; the driver reads them as their texts.
plat::FieldDesc LabelField(const char* name, plat::Text* PlayerInformation::*member) {
  // One descriptor builder serves all seven labels, because the getter captures which member to
  // read. Only a getter is filled in, and a label that has not been found reads as JSON null.
  plat::FieldDesc f;
  f.name = name;
  f.kind = plat::FieldKind::Custom;
  f.get = [member](void* o) -> plat::json {
    plat::Text* t = static_cast<PlayerInformation*>(o)->*member;
    return t ? plat::json(t->text()) : plat::json(nullptr);
  };
  return f;
}

using PI = PlayerInformation;
// Fields and methods are looked up by these strings, odd spellings included, so a string should
// stay as it is even if its member is renamed.
plat::Registrar<PlayerInformation> reg(
    "PlayerInformation",
    {plat::Field("Food", &PI::Food),
     plat::Field("Water", &PI::Water),
     plat::Field("Medicine", &PI::Medicine),
     plat::Field("Material", &PI::Material),
     plat::Field("Bandage", &PI::Bandage),
     plat::Field("Time", &PI::Time),
     plat::Field("Day", &PI::Day),
     LabelField("FoodCount", &PI::FoodCount),
     LabelField("WaterCount", &PI::WaterCount),
     LabelField("MedicineCount", &PI::MedicineCount),
     LabelField("MaterialCount", &PI::MaterialCount),
     LabelField("BandageCount", &PI::BandageCount),
     LabelField("CurrentTime", &PI::CurrentTime),
     LabelField("CurrentDay", &PI::CurrentDay),
     plat::Field("Hungry_full", &PI::Hungry_full),
     plat::Field("Hungry", &PI::Hungry),
     plat::Field("Hungry_bad", &PI::Hungry_bad),
     plat::Field("Thirsty", &PI::Thirsty),
     plat::Field("Thirsty_bad", &PI::Thirsty_bad),
     plat::Field("Injured_small", &PI::Injured_small),
     plat::Field("Injured", &PI::Injured),
     plat::Field("Injured_big", &PI::Injured_big),
     plat::Field("Injured_samll_cure", &PI::Injured_samll_cure),
     plat::Field("Injured_cure", &PI::Injured_cure),
     plat::Field("Injured_Big_cure", &PI::Injured_Big_cure),
     plat::Field("Sick_small", &PI::Sick_small),
     plat::Field("Sick", &PI::Sick),
     plat::Field("Sick_big", &PI::Sick_big),
     plat::Field("Sick_samll_cure", &PI::Sick_samll_cure),
     plat::Field("Sick_cure", &PI::Sick_cure),
     plat::Field("Sick_Big_cure", &PI::Sick_Big_cure),
     plat::Field("Wounded", &PI::Wounded),
     plat::Field("Dying", &PI::Dying),
     plat::Field("Gun", &PI::Gun),
     plat::Field("Manual", &PI::Manual),
     plat::Field("Gloves", &PI::Gloves),
     plat::Field("Lantern", &PI::Lantern),
     plat::Field("Manual2", &PI::Manual2),
     plat::Field("AutoEatSign", &PI::AutoEatSign),
     plat::Field("AutoDrinkSign", &PI::AutoDrinkSign),
     plat::Field("Tips", &PI::Tips),
     plat::Field("Record", &PI::Record),
     plat::Field("EatVoice", &PI::EatVoice),
     plat::Field("DrinkVoice", &PI::DrinkVoice),
     plat::Field("TakeMedicineVoice", &PI::TakeMedicineVoice),
     plat::Field("BandageWoundVoice", &PI::BandageWoundVoice),
     plat::Field("ClickVoice", &PI::ClickVoice)},
    {plat::Method("Refresh", &PI::Refresh), plat::Method("RefreshHungry", &PI::RefreshHungry),
     plat::Method("RefreshThirsty", &PI::RefreshThirsty), plat::Method("RefreshInjured", &PI::RefreshInjured),
     plat::Method("RefreshSick", &PI::RefreshSick), plat::Method("RefreshDying", &PI::RefreshDying),
     plat::Method("Eat", &PI::Eat), plat::Method("Drink", &PI::Drink), plat::Method("TakeMedicine", &PI::TakeMedicine),
     plat::Method("BandageWound", &PI::BandageWound), plat::Method("AutoEat", &PI::AutoEat),
     plat::Method("AutoDrink", &PI::AutoDrink)});

plat::StateSection status("status", [](plat::Scene& s) -> plat::json {
  // Both keys exist from the start, so a scene without the panel still gives the same shape, with
  // no labels and no active signs.
  plat::json j{{"labels", plat::json::object()}, {"active", plat::json::array()}};
  auto* pi = s.FindComponent<PlayerInformation>();
  if (!pi) return j;
  auto label = [](plat::Text* t) { return t ? plat::json(t->text()) : plat::json(nullptr); };
  j["labels"] = {{"FoodCount", label(pi->FoodCount)},         {"WaterCount", label(pi->WaterCount)},
                 {"MedicineCount", label(pi->MedicineCount)}, {"MaterialCount", label(pi->MaterialCount)},
                 {"BandageCount", label(pi->BandageCount)},   {"CurrentTime", label(pi->CurrentTime)},
                 {"CurrentDay", label(pi->CurrentDay)}};
  // Reports the names of the signs that are switched on, in the order of Indicators, and skips
  // unassigned ones.
  for (auto& [name, o] : pi->Indicators())
    if (o && o->activeSelf()) j["active"].push_back(name);
  return j;
});

}  // namespace
