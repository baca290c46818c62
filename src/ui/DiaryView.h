// The diary: every day's journal lines of this game, in order, under the day they were written
// on, read-only. Opened from the journal page; the lines are the journal's (Record.diary).
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/SceneLoader.h"

class DiaryView : public plat::Component {
 public:
  plat::GameObject* Record = nullptr;   // carries the journal's Record
  plat::GameObject* Content = nullptr;  // the column of lines (a ScrollList)
  plat::Prefab* LinePrefab = nullptr;   // one line: an object with a text label
  plat::GameObject* ClickVoice = nullptr;
  std::string dayText = "<b>第{day}天</b>";
  std::string emptyText = "日记还是空的。";

  void Open();
  void Close();
  // Rebuilds the lines from the journal's diary.
  void Refresh();
};
