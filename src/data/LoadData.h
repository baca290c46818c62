// The table loader on the game's scene: fills the four tables before any other start step.
#pragma once
#include <optional>
#include <string>

#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "platform/Component.h"

class LoadData : public plat::Component {
 public:
  LoadData();
  // The creation step: runs before every other creation and start step in the scene.
  void Awake() override;

  LoadEventData* _LoadEventData;
  LoadChoiceData* _LoadChoiceData;
  LoadRecordData* _LoadRecordData;
  LoadPlayerData* _LoadPlayerData;
  std::optional<std::string> eventFile, choiceFile, recordFile, playerFile;
};
