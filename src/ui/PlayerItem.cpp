// Survivor cards: each names its survivor and opens the detail panel.
#include "ui/PlayerItem.h"

#include "data/LoadPlayerData.h"
#include "platform/Audio.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "ui/PlayerPanel.h"

// Connects a survivor card to the shared detail panel. Start looks up the panel and the sound
// object by tag and labels the card with the name for its playerId; an id without a row leaves the
// label as it was. A click hands that id to the panel, which does the rest.
void PlayerItem::Start() {
  _loadPlayerData = &LoadPlayerData::getInstance();
  PlayerPanel = gameObject->scene()->FindWithTag("PlayerPanel");
  EnterEvent = gameObject->scene()->FindWithTag("EnterEvent");
  auto it = _loadPlayerData->dbDictionary.find(playerId);
  if (it != _loadPlayerData->dbDictionary.end() && Name)
    if (auto* t = Name->GetComponent<plat::Text>())
      t->SetKeyed(plat::TableKey("player", playerId, "name"), it->second.name);
}

void PlayerItem::Click() {
  if (!PlayerPanel) return;
  if (auto* panel = PlayerPanel->GetComponent<::PlayerPanel>()) {
    // Refresh reads the panel's playerId, so the id has to be set first; the other way round the
    // panel would show the survivor clicked before.
    panel->playerId = playerId;
    panel->Refresh();
  }
  if (EnterEvent)
    if (auto* a = EnterEvent->GetComponent<plat::AudioSource>()) a->Play();
  // Scale 1 opens the panel, and its own Confirm and Cancel set it back to 0.
  PlayerPanel->SetScale(1.f);
}

static plat::Registrar<PlayerItem> reg("PlayerItem",
                                       {plat::Field("playerId", &PlayerItem::playerId),
                                        plat::Field("Name", &PlayerItem::Name),
                                        plat::Field("PlayerPanel", &PlayerItem::PlayerPanel),
                                        plat::Field("EnterEvent", &PlayerItem::EnterEvent)},
                                       {plat::Method("Click", &PlayerItem::Click)});
