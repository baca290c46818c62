// The main menu: carousel, continue control, new game through the story and survivor selections.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Signal.h"

class SaveAndReload;
class BGMController;
class PlayerAttribute;

// The menu after a game: MenuController.BackToMenu on the menu view, or just the view shown
// when it carries none.
void ShowMenu(plat::GameObject* menuView);

class MenuController : public plat::Component {
 public:
  plat::GameObject* GuideView = nullptr;
  plat::GameObject* GuideViewContent = nullptr;
  plat::GameObject* GameView = nullptr;
  ::SaveAndReload* SaveAndReload = nullptr;  // from the object tagged "Canvas"
  plat::GameObject* Events = nullptr;
  plat::GameObject* ContinueGameButton = nullptr;
  plat::GameObject* Pic = nullptr;
  std::vector<std::string> Pics;
  BGMController* _bgmController = nullptr;
  plat::GameObject* NewGamePanel = nullptr;
  plat::GameObject* NewJubenPanel = nullptr;
  plat::GameObject* AboutView = nullptr;
  plat::GameObject* Fence = nullptr;
  plat::GameObject* PlayerSelect = nullptr;
  plat::GameObject* StorySelect = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* BackupPanel = nullptr;     // offers the backup when the save cannot be read
  plat::GameObject* BackupQuestion = nullptr;  // its text label
  plat::GameObject* FirstDay = nullptr;        // carries the first day's hints (FirstDay)

  void Start() override;
  void Update() override;

  void EnterNewGamePanel();
  void ExitNewGamePanel();
  void EnterNewJubenPanel();
  void ExitNewJubenPanel();
  void EnterAboutView();
  void ExitAboutView();
  void SelectStory();
  void SelectPlayer(int gameMode);
  void StartNewGame();
  void ConinueGame();
  // The backup panel's controls: continue from the save before the current one, or not.
  void ContinueBackup();
  void ExitBackupPanel();
  void ResetGuideView();
  void DisplayPic(int currentPic);

  // The ways back from the two selections: the story selection to the menu, the survivor
  // selection to wherever it was opened from.
  void ExitStorySelect();
  void ExitPlayerSelect();
  // Leaving a game (the exit panel, a death, the end screen): the menu alone, as at launch. Every
  // view and panel the player can leave closes (each carries Back) and the narration stops.
  void BackToMenu();
  // Closes every panel of the game view; a new game and a continued one start with none open.
  void CloseGamePanels();

 private:
  bool playerSelectFromStories_ = false;
  // Whether a save may exist: the last reading of the store, or a new one when `readNow`.
  bool HasSave(bool readNow = false);
  void Continue(bool fromBackup);
  bool shown_ = false;               // the menu view was shown last frame
  plat::Connection died_, endLeft_;  // a game over: back to the menu
};
