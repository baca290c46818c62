// The day end's chain of fades and steps, the death and survival sequences, and its developer keys.
#include "day/OverDay.h"

#include "day/DeathNote.h"
#include "day/EndController.h"
#include "day/Ending.h"
#include "day/SaveAndReload.h"
#include "events/Events.h"
#include "journal/Record.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Locale.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "present/BGMController.h"
#include "present/Tips.h"
#include "present/TransitionBackgroundScript.h"
#include "state/DaySignals.h"
#include "state/Numbers.h"
#include "state/PastLives.h"
#include "state/PlayerAttribute.h"

const plat::Str kDiedTitle{"dayEnd.died", "你没能幸存"};
static const plat::Str kWonTitle{"dayEnd.won", "战争结束了\n你活了下来"};
static const plat::Str kSickWorse{"journal.sickWorse", "我的病情加重了。"};
static const plat::Str kSickUrgent{"journal.sickUrgent", "我必须要治疗我的病，不然我会死的。"};
static const plat::Str kInjuryWorse{"journal.injuryWorse", "我的伤口恶化了。"};
static const plat::Str kInjuryUrgent{"journal.injuryUrgent", "我必须要治疗一下我的伤口，不然我会死的。"};
static const plat::Str kFatal{"journal.fatal", "终究还是没能熬过这场战争。"};
static const plat::Str kStarving{"journal.starving", "再不吃点东西我就要活不下去了！"};
static const plat::Str kParched{"journal.parched", "再没有水喝我就要活不下去了！"};
static const plat::Str kSaveFailed{"save.failed", "保存失败：{why}"};
static const plat::Str kSaved{"save.done", "已自动保存"};

namespace {
template <class T> T* On(plat::GameObject* o) { return o ? o->GetComponent<T>() : nullptr; }

void SetLabel(plat::GameObject* o, const std::string& text) {
  if (auto* t = On<plat::Text>(o)) t->SetText(text);
}

void PlayVoice(plat::GameObject* o) {
  if (auto* a = On<plat::AudioSource>(o)) a->Play();
}
}  // namespace

void OverDay::Start() {
  plat::Scene* scene = gameObject->scene();
  TransitionBackground = scene->FindWithTag("TransitionBackground");
  DayDisplay = TransitionBackground ? TransitionBackground->GetChild(0) : nullptr;
  _playerAttribute = &PlayerAttribute::getInstance();
  if (auto* canvas = scene->FindWithTag("Canvas")) {
    SaveAndReload = canvas->GetComponent<::SaveAndReload>();
    _bgmController = canvas->GetComponent<BGMController>();
  }
}

void OverDay::Update() {
  if (plat::Input::GetDevKeyDown("S") && SaveAndReload) SaveAndReload->SaveData();
  if (plat::Input::GetDevKeyDown("R") && SaveAndReload) SaveAndReload->ReloadData();
  if (plat::Input::GetDevKeyDown("C") && SaveAndReload) SaveAndReload->ClearData();
  if (plat::Input::GetDevKeyDown("D")) Die();
  // isDie stays true until the death sequence's first fade ends; Die ignores the repeats.
  if (_playerAttribute && _playerAttribute->isDie) Die();
}

std::string OverDay::EndingId(int gameMode, int goodAndEvil) {
  if (gameMode != 2) return "mode" + std::to_string(gameMode);
  return goodAndEvil >= 20 ? "mode2-good" : "mode2-bad";
}

static const plat::Str kDayPlain{"dayEnd.day", "第{n}天"};
static const plat::Str kDayEve{"dayEnd.day1", "第{n}天\n战争前夕"};
static const plat::Str kDayFall{"dayEnd.day13", "第{n}天\n城市沦陷"};
static const plat::Str kDayLifted{"dayEnd.day55", "第{n}天\n沦陷解除"};

std::string OverDay::DayText(int day) {
  const plat::Str& s = day == 55 ? kDayLifted : day == 13 ? kDayFall : day == 1 ? kDayEve : kDayPlain;
  return s({{"n", std::to_string(day)}});
}

void OverDay::ShowDayDisplay(const std::string& text) {
  if (!DayDisplay) return;
  DayDisplay->SetActive(true);
  SetLabel(DayDisplay, text);
}

void OverDay::WriteRecord(const std::string& text) {
  if (auto* r = On<::Record>(Record)) r->DisplayRecord(text);
}

void OverDay::OverThisDay() {
  // The death fade leaves input open; a day ended over it would save the day after the death.
  if (dying_ || (_playerAttribute && _playerAttribute->isDie)) return;
  transition::SetBlocking(TransitionBackground, true);
  transition::FadeTo(TransitionBackground, 1.f, 1.f).OnComplete([this] { DayStep(); });
}

void OverDay::DayStep() {
  PlayerAttribute& pa = *_playerAttribute;
  gameObject->scene()->DestroyChildren(RecordContent);
  if (pa.sick >= 4.0f) return DieOf("sickness");
  if (pa.injured >= 4.0f) return DieOf("injury");

  if (pa.hasWounded) {
    pa.ChangeValue(3, -1);
    pa.ChangeValue(4, -1);
  }
  if (pa.ifAutoEat && pa.backpack["foodCount"] >= 1) {
    pa.ChangeValue(3, -1);
    pa.hungry += 1;
  }
  if (pa.ifAutoDrink && pa.backpack["waterCount"] >= 1) {
    pa.ChangeValue(4, -1);
    pa.thirsty += 1;
  }
  pa.hungry -= 1;
  if (pa.hungry > 0) pa.hungry = 0;
  if (pa.hungry <= -3) return DieOf("hunger");
  pa.thirsty -= 1;
  if (pa.thirsty <= -3) return DieOf("thirst");

  if (pa.ifTakeMedicine) {
    pa.sick -= 1.0f;
    pa.ifTakeMedicine = false;
  }
  if (pa.ifBandageWound) {
    pa.injured -= 1.0f;
    pa.ifBandageWound = false;
  }
  pa.time = 6;
  pa.day += 1;
  Sicken();
  Worsen();

  // The board draws the new cards, then the garden, the trap and the well advance.
  gameObject->scene()->signals().Of<DayEnded>().Emit(DayEnded{pa.day});
  ShowDayDisplay(DayText(pa.day));
  PlayVoice(DayVoice);

  if (pa.day >= sickDay) {
    int roll = plat::Random::Range(0, 100);
    if (roll < sickPro && pa.sick < 1.0f) pa.sick += 1.0f;
  }

  bool won = pa.day >= successDay;
  if (won) ShowDayDisplay(kWonTitle());
  // Already black: a two-second hold while the day display is read, also under reduced motion.
  transition::FadeTo(TransitionBackground, 1.f, 2.f, plat::Calm::Keep).OnComplete([this, won] {
    if (won)
      SurvivalStep();
    else
      NewDayStep();
  });
}

// A sickness or an injury of level 1 to 3 gets worse by a fifth of a level, and the journal
// says so when it reaches the next level, when it is close to fatal and when it is fatal.
// Returns the level it was at, 0 when there was none to worsen.
int OverDay::Progress(float& severity, const plat::Str& worse, const plat::Str& urgent) {
  const int level = TruncToInt(severity);
  if (level < 1 || level > 3) return 0;
  severity += 0.2f;
  if (level < 3) {
    if (severity >= static_cast<float>(level + 1)) WriteRecord(worse.source);
  } else {
    if (severity >= 3.6f && severity < 4.0f) WriteRecord(urgent.source);
    if (severity >= 4.0f) WriteRecord(kFatal.source);
  }
  return level;
}

// A sick survivor also loses two hours of the new day per level.
void OverDay::Sicken() {
  PlayerAttribute& pa = *_playerAttribute;
  pa.time += 2 * Progress(pa.sick, kSickWorse, kSickUrgent);
}

// An injury worsens the same way, without costing hours.
void OverDay::Worsen() {
  PlayerAttribute& pa = *_playerAttribute;
  Progress(pa.injured, kInjuryWorse, kInjuryUrgent);
}

void OverDay::NewDayStep() {
  if (DayDisplay) DayDisplay->SetActive(false);
  if (_playerAttribute->sick >= 1.0f) PlayVoice(SickVoice);
  auto* ev = On<::Events>(Events);
  if (ev) ev->GenFirstEvent();
  if (auto* r = On<::Record>(Record)) r->GenReord();
  // A save the store refused is told at the uncovering; the next day end tries again.
  saveFailed_ = SaveAndReload && !SaveAndReload->SaveData();
  RememberDay();
  if (ev) ev->EnterEvent(ev->firstEventId);
  transition::FadeTo(TransitionBackground, 0.f, 1.f).OnComplete([this] { FinishingStep(); });
}

void OverDay::FinishingStep() {
  transition::SetBlocking(TransitionBackground, false);
  if (auto* r = On<::Record>(Record)) r->DisplayRecord();
  if (_playerAttribute->hungry == -2) WriteRecord(kStarving.source);
  if (_playerAttribute->thirsty == -2) WriteRecord(kParched.source);
  ShowTip(Tips, saveFailed_ ? kSaveFailed({{"why", SaveAndReload->saveError}}) : kSaved());
}

// Nothing is saved on the day the war ends.
void OverDay::SurvivalStep() {
  if (DayDisplay) DayDisplay->SetActive(false);
  const PlayerAttribute& pa = *_playerAttribute;
  PastLives lives = PastLives::Load();
  lives.Reached(pa.gameMode, pa.playerId, pa.day);
  lives.SawEnding(EndingId(pa.gameMode, pa.goodAndEvil));
  lives.Store();
  if (_playerAttribute->gameMode != 2) {
    if (auto* end = On<EndController>(EndView)) end->Show();
    return;
  }
  if (!EndingView) return;
  EndingView->SetScale(1.f);
  if (auto* ending = EndingView->GetComponent<::Ending>()) {
    const int which = ::Ending::For(_playerAttribute->goodAndEvil);
    SetLabel(Ending, ending->Text(which));
    ending->shown = which;
    // The ending's own music takes over from the game's.
    if (_bgmController && ending->Music(which)) _bgmController->PlayTrack(ending->Music(which));
  }
  // The transition background stays black and blocking under the ending.
  if (auto* group = EndingView->GetComponent<plat::CanvasGroup>())
    plat::Anim::FadeGroup(group, 1.f, 3.f).Reduced(plat::Calm::Quick);
}

void OverDay::Die() {
  if (dying_) return;
  // Eating until hungry reaches 3 kills during the day; any other death in the day is a choice's.
  DieOf(_playerAttribute->hungry >= 3 ? "overeating" : "event");
}

void OverDay::DieOf(const std::string& cause) {
  if (dying_) return;
  dying_ = true;
  const PlayerAttribute& pa = *_playerAttribute;
  std::string event;
  if (auto* t = cause == "event" ? On<plat::Text>(ChoiceTitle) : nullptr) event = t->source();
  PastLives lives = PastLives::Load();
  lives.Reached(pa.gameMode, pa.playerId, pa.day);
  lives.Died(cause);
  lives.Store();
  ShowDayDisplay(kDiedTitle());
  PlayVoice(DieVoice);
  // The blocks-input flag is left as the caller had it. The message stays its 2 s under reduced
  // motion too; only the fade to black is short.
  transition::FadeTo(TransitionBackground, 1.f, 2.f, plat::Calm::Early).OnComplete([this, cause, event] {
    auto* note = On<::DeathNote>(DeathNote);
    if (!note) return LeaveForMenu();
    note->Show(cause, event, _playerAttribute->day, _playerAttribute->playerId);
    // Still black: the note is read before the menu comes.
    plat::Anim::Delay(
        note->holdSeconds, [this] { LeaveForMenu(); }, gameObject);
  });
}

void OverDay::LeaveForMenu() {
  if (DayDisplay) DayDisplay->SetActive(false);
  if (auto* note = On<::DeathNote>(DeathNote)) note->Hide();
  // The menu comes back on the news (a scene without a menu just shows the view); the game view
  // goes with every panel left open on it.
  if (!gameObject->scene()->signals().Of<SurvivorDied>().Emit({}) && MenuView) MenuView->SetScale(1.f);
  if (_bgmController) _bgmController->RefreshBGM(1);
  _playerAttribute->isDie = false;
  if (GameView) GameView->SetScale(0.f);
  transition::FadeTo(TransitionBackground, 0.f, 1.f).OnComplete([this] {
    transition::SetBlocking(TransitionBackground, false);
    dying_ = false;
  });
}

// The furthest day each survivor reached is kept at every new day, so a game left for the menu counts too.
void OverDay::RememberDay() {
  const PlayerAttribute& pa = *_playerAttribute;
  PastLives lives = PastLives::Load();
  lives.Reached(pa.gameMode, pa.playerId, pa.day);
  lives.Store();
}

namespace {
// SaveAndReload is a component on another object: the driver sees its object's path.
plat::FieldDesc SaveAndReloadField() {
  plat::FieldDesc f;
  f.name = "SaveAndReload";
  f.kind = plat::FieldKind::Custom;
  f.get = [](void* o) -> plat::json {
    auto* s = static_cast<OverDay*>(o)->SaveAndReload;
    return plat::PathOf(s ? s->gameObject : nullptr);
  };
  auto find = [](const plat::json& j, const plat::FieldContext& ctx, SaveAndReload*& s) -> std::string {
    plat::GameObject* target = nullptr;
    std::string err = plat::ResolveObjectRef(j, ctx, target);
    if (!err.empty()) return err;
    s = target ? target->GetComponent<SaveAndReload>() : nullptr;
    if (target && !s) return "no SaveAndReload on " + plat::PathOf(target);
    return "";
  };
  f.set = [find](void* o, const plat::json& j, const plat::FieldContext& ctx) {
    SaveAndReload* s = nullptr;
    std::string err = find(j, ctx, s);
    if (err.empty()) static_cast<OverDay*>(o)->SaveAndReload = s;
    return err;
  };
  f.check = [find](void*, const plat::json& j, const plat::FieldContext& ctx) {
    SaveAndReload* s = nullptr;
    return find(j, ctx, s);
  };
  return f;
}
}  // namespace

static plat::Registrar<OverDay> reg("OverDay",
                                    {plat::Field("TransitionBackground", &OverDay::TransitionBackground),
                                     plat::Field("DayDisplay", &OverDay::DayDisplay),
                                     plat::Field("Events", &OverDay::Events),
                                     plat::Field("Record", &OverDay::Record),
                                     plat::Field("RecordContent", &OverDay::RecordContent),
                                     plat::Field("Garden", &OverDay::Garden),
                                     plat::Field("Trap", &OverDay::Trap),
                                     plat::Field("Well", &OverDay::Well),
                                     plat::Field("SickVoice", &OverDay::SickVoice),
                                     plat::Field("DayVoice", &OverDay::DayVoice),
                                     plat::Field("DieVoice", &OverDay::DieVoice),
                                     plat::Field("sickDay", &OverDay::sickDay),
                                     plat::Field("sickPro", &OverDay::sickPro),
                                     plat::Field("successDay", &OverDay::successDay),
                                     SaveAndReloadField(),
                                     plat::Field("MenuView", &OverDay::MenuView),
                                     plat::Field("GameView", &OverDay::GameView),
                                     plat::Field("EndView", &OverDay::EndView),
                                     plat::Field("EndingView", &OverDay::EndingView),
                                     plat::Field("Ending", &OverDay::Ending),
                                     plat::Field("Tips", &OverDay::Tips),
                                     plat::Field("DeathNote", &OverDay::DeathNote),
                                     plat::Field("ChoiceTitle", &OverDay::ChoiceTitle)},
                                    {plat::Method("OverThisDay", &OverDay::OverThisDay),
                                     plat::Method("Die", &OverDay::Die)});

static plat::StateSection dayDisplayState("dayDisplay", [](plat::Scene& s) -> plat::json {
  plat::json j{{"active", false}, {"text", nullptr}};
  auto* tb = s.FindWithTag("TransitionBackground");
  auto* display = tb ? tb->GetChild(0) : nullptr;
  if (!display) return j;
  j["active"] = display->activeSelf();
  if (auto* t = display->GetComponent<plat::Text>()) j["text"] = t->text();
  return j;
});

// The views at scale one, by the names the game's screens give them: each is the object of that
// name on the canvas or, marked, in the game view.
static plat::StateSection viewsState("views", [](plat::Scene& s) -> plat::json {
  static const std::pair<const char*, bool> kViews[] = {
      {"MenuView", false},       {"GameView", false},        {"GuideView", false},        {"EndView", false},
      {"EndingView", false},     {"StorySelect", false},     {"PlayerSelect", false},     {"AboutView", false},
      {"NewGamePanel", false},   {"BackupPanel", false},     {"NewJubenPanel", false},    {"ChoicePanel", true},
      {"FinishPanel", true},     {"FacilityPanel", true},    {"ExitPanel", false},        {"SettingsView", false},
      {"LivesView", false},      {"DiaryView", false},       {"GardenExpendPanel", true}, {"GardenHarvestPanel", true},
      {"WellExpendPanel", true}, {"WellHarvestPanel", true}, {"TrapExpendPanel", true},   {"TrapHarvestPanel", true},
  };
  plat::json list = plat::json::array();
  plat::GameObject* canvas = s.Find("Canvas");
  plat::GameObject* game = canvas ? canvas->Find("GameView") : nullptr;
  for (const auto& [name, inGameView] : kViews) {
    plat::GameObject* parent = inGameView ? game : canvas;
    if (auto* o = parent ? parent->Find(name) : nullptr; o && o->localScale().x == 1.f) list.push_back(name);
  }
  return list;
});
