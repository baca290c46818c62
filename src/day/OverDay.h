// The day end: under the black transition background the survivor eats, drinks, sickens or heals,
// the shelter advances, a new board is drawn and the next day begins — or the war ends, or the survivor dies.
//
// Timeline of an ordinary day end, in seconds from the tap: 0-1 cover; at 1 the day step;
// 1-3 hold with the day number shown; at 3 the new-day step (first event, journal entry,
// automatic save); 3-4 uncover; at 4 input returns and the journal and the toast run.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Locale.h"

class PlayerAttribute;
class SaveAndReload;
class BGMController;

// The day-end title of a death, read by tools that watch for one.
extern const plat::Str kDiedTitle;

class OverDay : public plat::Component {
 public:
  plat::GameObject* TransitionBackground = nullptr;  // found by its tag at start
  plat::GameObject* DayDisplay = nullptr;            // the transition background's first child
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* Events = nullptr;
  plat::GameObject* Record = nullptr;
  plat::GameObject* RecordContent = nullptr;
  // The shelter as the scene wires it; the board and the facilities hear DayEnded themselves.
  plat::GameObject* Garden = nullptr;
  plat::GameObject* Trap = nullptr;
  plat::GameObject* Well = nullptr;
  plat::GameObject* SickVoice = nullptr;
  plat::GameObject* DayVoice = nullptr;      // audio source heard as the new day's number shows
  plat::GameObject* DieVoice = nullptr;      // audio source heard as the death sequence begins
  int sickDay = 8;                           // from this day on a healthy survivor may fall sick at a day end
  int sickPro = 6;                           // chance in percent of falling sick at each such day end
  int successDay = 60;                       // the day the war ends and the survivor has won
  ::SaveAndReload* SaveAndReload = nullptr;  // from the object tagged "Canvas"
  BGMController* _bgmController = nullptr;   // from the object tagged "Canvas"
  plat::GameObject* MenuView = nullptr;      // shown by itself only when no menu hears SurvivorDied
  plat::GameObject* GameView = nullptr;
  plat::GameObject* EndView = nullptr;
  plat::GameObject* EndingView = nullptr;
  plat::GameObject* Ending = nullptr;  // the ending view's text label
  plat::GameObject* Tips = nullptr;
  plat::GameObject* DeathNote = nullptr;    // the cause, the day and the survivor's words under "你没能幸存"
  plat::GameObject* ChoiceTitle = nullptr;  // the open event's title: the event a choice killed in

  void Start() override;
  void Update() override;

  // Ends the day (the end-of-day control); does nothing while the survivor is dying.
  void OverThisDay();
  // Starts the death sequence; a death already under way is not started again. The cause is
  // read from the survivor: eating too much, else the event whose choice killed.
  void Die();

  // The day display's text for a day: "第" + day + the war's phase on days 1, 13 and 55.
  static std::string DayText(int day);
  // The ending a won war shows, as the record of past lives names it: "mode1" for the end screen
  // of story mode 1, "mode2-good" or "mode2-bad" for the two endings of story mode 2.
  static std::string EndingId(int gameMode, int goodAndEvil);

 private:
  void DieOf(const std::string& cause);
  void LeaveForMenu();
  void RememberDay();
  void DayStep();
  void NewDayStep();
  void FinishingStep();
  void SurvivalStep();
  int Progress(float& severity, const plat::Str& worse, const plat::Str& urgent);
  void Sicken();
  void Worsen();
  void ShowDayDisplay(const std::string& text);
  // A journal line, in Chinese as its string declares it: the journal and the diary keep it as
  // written and show it in the language chosen, like the tables' lines.
  void WriteRecord(const std::string& text);

  bool saveFailed_ = false;  // the day's save did not reach storage
  bool dying_ = false;       // a death sequence is running
};
