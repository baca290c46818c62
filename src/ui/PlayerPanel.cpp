// The survivor detail panel: shows the chosen survivor and starts the game on confirmation.
#include "ui/PlayerPanel.h"

#include <tuple>

#include "data/LoadPlayerData.h"
#include "platform/Audio.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "state/PlayerAttribute.h"
#include "ui/MenuController.h"

// Fills the detail panel for one survivor and turns a confirmation into a new game. A card sets
// playerId and calls Refresh; Confirm then copies that id into the shared PlayerAttribute and
// calls the menu's StartNewGame, while Cancel only closes the panel. Open and closed are scales 1
// and 0.
static void PlaySelect(plat::GameObject* o) {
  if (o)
    if (auto* a = o->GetComponent<plat::AudioSource>()) a->Play();
}

static void SetLabel(plat::GameObject* o, const std::string& s) {
  if (o)
    if (auto* t = o->GetComponent<plat::Text>()) t->SetText(s);
}

void PlayerPanel::Start() {
  _loadPlayerData = &LoadPlayerData::getInstance();
  _playerAttribute = &PlayerAttribute::getInstance();
  EnterEvent = gameObject->scene()->FindWithTag("EnterEvent");
}

void PlayerPanel::Refresh() {
  // A card may call this before Start has filled the pointer, so the lookup falls back to the
  // singleton itself.
  const auto& rows = (_loadPlayerData ? *_loadPlayerData : LoadPlayerData::getInstance()).dbDictionary;
  auto it = rows.find(playerId);
  if (it == rows.end()) {
    // An unknown id blanks both labels, so the previous survivor's text does not stay under the
    // new id.
    SetLabel(Name, "");
    SetLabel(Desc, "");
    return;
  }
  for (auto [o, column, text] : {std::tuple{Name, "name", &it->second.name}, {Desc, "desc", &it->second.desc}})
    if (auto* t = o ? o->GetComponent<plat::Text>() : nullptr)
      t->SetKeyed(plat::TableKey("player", playerId, column), *text);
}

void PlayerPanel::Confirm() {
  // The choice is stored before StartNewGame runs, so the new game begins with it in place.
  if (_playerAttribute) _playerAttribute->playerId = playerId;
  gameObject->SetScale(0.f);
  PlaySelect(EnterEvent);
  if (auto* menu = MenuView ? MenuView->GetComponent<MenuController>() : nullptr) menu->StartNewGame();
}

void PlayerPanel::Cancel() {
  gameObject->SetScale(0.f);
  PlaySelect(EnterEvent);
}

static plat::Registrar<PlayerPanel> reg(
    "PlayerPanel",
    {plat::Field("playerId", &PlayerPanel::playerId), plat::Field("Name", &PlayerPanel::Name),
     plat::Field("Desc", &PlayerPanel::Desc), plat::Field("EnterEvent", &PlayerPanel::EnterEvent),
     plat::Field("MenuView", &PlayerPanel::MenuView)},
    {plat::Method("Refresh", &PlayerPanel::Refresh), plat::Method("Confirm", &PlayerPanel::Confirm),
     plat::Method("Cancel", &PlayerPanel::Cancel)});
