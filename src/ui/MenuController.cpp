// The main menu and the road into a new game or a saved one.
#include "ui/MenuController.h"

#include "day/SaveAndReload.h"
#include "events/Events.h"
#include "facilities/Facility.h"
#include "platform/Audio.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "present/BGMController.h"
#include "present/Tips.h"
#include "state/DaySignals.h"
#include "state/PastLives.h"
#include "state/PlayerAttribute.h"
#include "ui/Back.h"
#include "ui/FirstDay.h"
#include "ui/GuideController.h"

// Runs the main menu and moves the player between it, the selection views, the narration and the
// game. A new game goes through SelectStory or SelectPlayer, which reset the data, and then
// StartNewGame, which records the life and starts the narration over the first day's event.
// Continue loads the save or its backup and puts the views back if that fails. Views are shown and
// hidden by scale, and BackToMenu is the common way back from play.
static const plat::Str kCannotContinue{"menu.cannotContinue", "无法继续：{why}"};
static const plat::Str kBackupQuestion{"backup.question",
                                       "现在的存档无法读取（{why}）。\n读取上一次的存档（第{day}天）吗？"};
static const plat::Str kBackupUnreadable{"menu.backupUnreadable", "备份无法读取：{why}"};
static const plat::Str kSaveUnreadable{"menu.saveUnreadable", "存档无法读取：{why}"};

namespace {

void Show(plat::GameObject* o, bool shown) {
  if (o) o->SetScale(shown ? 1.f : 0.f);
}

void SetLabel(plat::GameObject* o, const std::string& text) {
  if (auto* t = o ? o->GetComponent<plat::Text>() : nullptr) t->SetText(text);
}

}  // namespace

void MenuController::Start() {
  _playerAttribute = &PlayerAttribute::getInstance();
  if (auto* c = gameObject->scene()->FindWithTag("Canvas")) {
    // The member SaveAndReload hides the class of the same name, so the type needs the leading ::.
    SaveAndReload = c->GetComponent<::SaveAndReload>();
    _bgmController = c->GetComponent<BGMController>();
  }
  auto& signals = gameObject->scene()->signals();
  // A survivor's death and leaving the end screen take the same road back to the menu.
  died_ = signals.Of<SurvivorDied>().Connect([this](const SurvivorDied&) { BackToMenu(); });
  endLeft_ = signals.Of<EndScreenLeft>().Connect([this](const EndScreenLeft&) { BackToMenu(); });
  if (_bgmController) _bgmController->RefreshBGM(1);
  // Called for its fresh read, not its result: Update asks with false until the menu next comes
  // back.
  HasSave(true);
  // Taken from the real state, so the first Update does not mistake a menu already open for one
  // coming back.
  shown_ = gameObject->localScale().x > 0;
  DisplayPic(0);
}

// Without the save component the answer is no. Any kind but None counts as a save, an unreadable
// one included.
bool MenuController::HasSave(bool readNow) {
  // A store that cannot be read may hold a save: the game acts as if it did.
  return SaveAndReload && SaveAndReload->Stored(readNow).kind != SaveAndReload::StoredKind::None;
}

// Runs while the menu is hidden too, so the control is right whenever the menu comes back.
// The store is read when the menu comes back and after writes, not every frame.
void MenuController::Update() {
  bool shown = gameObject->localScale().x > 0;
  // True only in the frame where the menu goes from hidden to shown, which is when the store is
  // read again.
  bool back = shown && !shown_;
  shown_ = shown;
  if (ContinueGameButton) ContinueGameButton->SetActive(HasSave(back));
}

// With no save there is nothing to ask about, so the player goes straight to the survivors in mode
// 1. Otherwise the panel opens first.
void MenuController::EnterNewGamePanel() {
  if (!HasSave(true))
    SelectPlayer(1);
  else
    Show(NewGamePanel, true);
}

void MenuController::ExitNewGamePanel() { Show(NewGamePanel, false); }

// Asks as EnterNewGamePanel does, but leads to the choice of story instead of mode 1.
void MenuController::EnterNewJubenPanel() {
  if (!HasSave(true))
    SelectStory();
  else
    Show(NewJubenPanel, true);
}

void MenuController::ExitNewJubenPanel() { Show(NewJubenPanel, false); }

void MenuController::EnterAboutView() { Show(AboutView, true); }
void MenuController::ExitAboutView() { Show(AboutView, false); }

void MenuController::SelectStory() {
  Show(NewGamePanel, false);
  Show(NewJubenPanel, false);
  if (SaveAndReload) SaveAndReload->InitData();
  Show(gameObject, false);
  Show(StorySelect, true);
  Show(PlayerSelect, false);
}

void MenuController::SelectPlayer(int gameMode) {
  // Must be read before StorySelect is hidden below; afterwards it would be false every time and
  // ExitPlayerSelect would lead to the menu even for a player who came from the stories.
  playerSelectFromStories_ = StorySelect && !StorySelect->IsHidden();
  Show(NewGamePanel, false);
  Show(NewJubenPanel, false);
  Show(StorySelect, false);
  if (SaveAndReload) SaveAndReload->InitData();
  // Set after InitData, so nothing the reset does can undo the chosen mode.
  if (_playerAttribute) _playerAttribute->gameMode = gameMode;
  Show(gameObject, false);
  Show(PlayerSelect, true);
}

void MenuController::StartNewGame() {
  CloseGamePanels();
  // One more life in the record; the hints belong to the first one (or the one asked for again).
  PastLives lives = PastLives::Load();
  ++lives.games;
  // Copied before the flag is cleared and stored: this game gets the hints, and the next one does
  // not unless FirstDay::Again sets the flag again.
  const bool hints = lives.hints;
  lives.hints = false;
  lives.Store();
  if (auto* fd = FirstDay ? FirstDay->GetComponent<::FirstDay>() : nullptr) fd->Begin(hints);
  Show(PlayerSelect, false);
  Show(GuideView, true);
  if (auto* guide = GuideView ? GuideView->GetComponent<GuideController>() : nullptr) {
    // Init creates the lines that ShowGuideWord fades in. The other way round, ShowGuideWord would
    // find no lines and show Continue at once.
    guide->Init();
    guide->ShowGuideWord();
  }
  // Day 1 is drawn and its first event opened under the narration.
  if (auto* ev = Events ? Events->GetComponent<::Events>() : nullptr) {
    // The order counts: firstEventId is read for EnterEvent only after GenFirstEvent has run.
    ev->GenEvents();
    ev->GenFirstEvent();
    ev->EnterEvent(ev->firstEventId);
  }
  // The reset leaves the fence unrefreshed.
  if (auto* f = Fence ? Fence->GetComponent<Facility>() : nullptr) f->Refresh();
}

void MenuController::ConinueGame() { Continue(false); }

// The question is closed first; should the backup fail too, Continue shows a toast and does not
// ask again.
void MenuController::ContinueBackup() {
  Show(BackupPanel, false);
  Continue(true);
}

void MenuController::ExitBackupPanel() { Show(BackupPanel, false); }

void MenuController::Continue(bool fromBackup) {
  // The scales are kept before any view changes, so a failed load can restore exactly what was
  // showing, whether that was the menu, the narration or the game.
  float menuScale = gameObject->localScale().x;
  float guideScale = GuideView ? GuideView->localScale().x : 0.f;
  float gameScale = GameView ? GameView->localScale().x : 0.f;
  CloseGamePanels();
  if (auto* fd = FirstDay ? FirstDay->GetComponent<::FirstDay>() : nullptr) fd->End();
  Show(gameObject, false);
  Show(GuideView, false);
  Show(GameView, true);
  if (SaveAndReload && !(fromBackup ? SaveAndReload->ReloadBackup() : SaveAndReload->ReloadData())) {
    // A save that cannot be read changes nothing: back to where the player was, and say why.
    gameObject->SetScale(menuScale);
    if (GuideView) GuideView->SetScale(guideScale);
    if (GameView) GameView->SetScale(gameScale);
    // Reads the store again after the failure, so the continue control goes by its present state.
    HasSave(true);
    plat::GameObject* tips = gameObject->scene()->FindWithTag("Tips");
    const std::string& why = SaveAndReload->reloadError;
    // A fault of the store itself ends here with a message; the backup is offered only for other
    // failures.
    if (SaveAndReload->reloadStoreFault) {
      ShowTip(tips, kCannotContinue({{"why", why}}));
      return;
    }
    // After a failed backup there is no day, so the question cannot come up a second time. After a
    // failed save it opens only if BackupDay gives a day and the panel exists.
    std::optional<int> day = fromBackup ? std::nullopt : SaveAndReload->BackupDay();
    if (day && BackupPanel) {
      SetLabel(BackupQuestion, kBackupQuestion({{"why", why}, {"day", std::to_string(*day)}}));
      Show(BackupPanel, true);
      return;
    }
    // The message names what was tried, the backup or the save.
    ShowTip(tips, (fromBackup ? kBackupUnreadable : kSaveUnreadable)({{"why", why}}));
    return;
  }
  // Reached only when no load failed; after a failure the music stays as it was.
  if (_bgmController) _bgmController->RefreshBGM(2);
}

// GuideController::EnterGame fades this group to 0, so alpha goes back to 1 for the next
// narration. The position returns to 0 along with the removal of the lines it counts.
void MenuController::ResetGuideView() {
  if (!GuideView) return;
  if (auto* g = GuideView->GetComponent<plat::CanvasGroup>()) g->SetAlpha(1.f);
  if (auto* guide = GuideView->GetComponent<GuideController>()) guide->guideWordPosition = 0;
  gameObject->scene()->DestroyChildrenImmediate(GuideViewContent);
}

void MenuController::DisplayPic(int currentPic) {
  // An index outside the list ends the carousel, since each picture is started by the one before
  // it.
  if (!Pic || Pics.empty() || currentPic < 0 || currentPic >= static_cast<int>(Pics.size())) return;
  auto* img = Pic->GetComponent<plat::Image>();
  auto* group = Pic->GetComponent<plat::CanvasGroup>();
  if (!img || !group) return;
  img->SetSprite(Pics[currentPic]);
  // Under reduced motion the pictures change with short fades and keep their 6 s each. While the
  // menu is hidden the carousel stands where it is.
  plat::Anim::FadeGroup(group, 1.f, 3.f).Reduced(plat::Calm::Early).Ambient().OnComplete([this, group, currentPic] {
    plat::Anim::FadeGroup(group, 0.f, 3.f).Reduced(plat::Calm::Late).Ambient().OnComplete([this, currentPic] {
      // Goes round: with 4 pictures, 2 leads to 3 and 3 back to 0. A single picture follows
      // itself.
      DisplayPic(currentPic < static_cast<int>(Pics.size()) - 1 ? currentPic + 1 : 0);
    });
  });
}

void MenuController::ExitStorySelect() {
  Show(StorySelect, false);
  Show(gameObject, true);
}

void MenuController::ExitPlayerSelect() {
  Show(PlayerSelect, false);
  // Goes back one step to where the player came from, as SelectPlayer noted it.
  Show(playerSelectFromStories_ ? StorySelect : gameObject, true);
}

// Ends the hints, closes every Back in the scene, clears the narration and only then shows the
// menu, so nothing in the closing pass can leave it hidden.
void MenuController::BackToMenu() {
  if (auto* fd = FirstDay ? FirstDay->GetComponent<::FirstDay>() : nullptr) fd->End();
  for (Back* b : BacksUnder(gameObject->scene()->root())) b->Close();
  // The lines go at once, and their fades with them: no further line of the narration shows.
  ResetGuideView();
  Show(gameObject, true);
}

// Lets other views return to the menu knowing only its object. Without a MenuController on it, the
// object is just scaled up and nothing else is closed.
void ShowMenu(plat::GameObject* menuView) {
  if (!menuView) return;
  if (auto* menu = menuView->GetComponent<MenuController>())
    menu->BackToMenu();
  else
    menuView->SetScale(1.f);
}

void MenuController::CloseGamePanels() {
  // The game view's own Back is left out, so this closes the panels within the view and not the
  // view itself. StartNewGame and Continue call it so that no panel from an earlier game stays
  // open.
  for (Back* b : BacksUnder(GameView))
    if (b->gameObject != GameView) b->Close();
}

// The save component is taken from the Canvas at start; the driver sees its object's path.
static plat::FieldDesc SaveAndReloadField() {
  plat::FieldDesc f;
  f.name = "SaveAndReload";
  f.kind = plat::FieldKind::Custom;
  // Only a getter is set here. The cast holds because this description is registered for
  // MenuController alone.
  f.get = [](void* o) -> plat::json {
    auto* s = static_cast<MenuController*>(o)->SaveAndReload;
    return plat::PathOf(s ? s->gameObject : nullptr);
  };
  return f;
}

// Continue is not listed; it is reached through ConinueGame and ContinueBackup, which fix its
// argument.
static plat::Registrar<MenuController> reg(
    "MenuController",
    {plat::Field("GuideView", &MenuController::GuideView),
     plat::Field("GuideViewContent", &MenuController::GuideViewContent),
     plat::Field("GameView", &MenuController::GameView), SaveAndReloadField(),
     plat::Field("Events", &MenuController::Events),
     plat::Field("ContinueGameButton", &MenuController::ContinueGameButton), plat::Field("Pic", &MenuController::Pic),
     plat::Field("Pics", &MenuController::Pics), plat::Field("NewGamePanel", &MenuController::NewGamePanel),
     plat::Field("NewJubenPanel", &MenuController::NewJubenPanel), plat::Field("AboutView", &MenuController::AboutView),
     plat::Field("Fence", &MenuController::Fence), plat::Field("PlayerSelect", &MenuController::PlayerSelect),
     plat::Field("StorySelect", &MenuController::StorySelect), plat::Field("BackupPanel", &MenuController::BackupPanel),
     plat::Field("BackupQuestion", &MenuController::BackupQuestion),
     plat::Field("FirstDay", &MenuController::FirstDay)},
    {plat::Method("EnterNewGamePanel", &MenuController::EnterNewGamePanel),
     plat::Method("ExitNewGamePanel", &MenuController::ExitNewGamePanel),
     plat::Method("EnterNewJubenPanel", &MenuController::EnterNewJubenPanel),
     plat::Method("ExitNewJubenPanel", &MenuController::ExitNewJubenPanel),
     plat::Method("EnterAboutView", &MenuController::EnterAboutView),
     plat::Method("ExitAboutView", &MenuController::ExitAboutView),
     plat::Method("SelectStory", &MenuController::SelectStory),
     plat::Method("SelectPlayer", &MenuController::SelectPlayer),
     plat::Method("StartNewGame", &MenuController::StartNewGame),
     plat::Method("ConinueGame", &MenuController::ConinueGame),
     plat::Method("ContinueBackup", &MenuController::ContinueBackup),
     plat::Method("ExitBackupPanel", &MenuController::ExitBackupPanel),
     plat::Method("ResetGuideView", &MenuController::ResetGuideView),
     plat::Method("DisplayPic", &MenuController::DisplayPic),
     plat::Method("ExitStorySelect", &MenuController::ExitStorySelect),
     plat::Method("ExitPlayerSelect", &MenuController::ExitPlayerSelect),
     plat::Method("BackToMenu", &MenuController::BackToMenu),
     plat::Method("CloseGamePanels", &MenuController::CloseGamePanels)});
