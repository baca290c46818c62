// Building item rows for the finish panel and the facility panels.
#include "present/ItemRow.h"

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/UI.h"

plat::GameObject* AddItemRow(plat::GameObject* parent, const plat::Prefab* itemPrefab, const std::string& iconPath,
                             const std::string& count, ItemChange change) {
  if (!parent || !itemPrefab) {
    plat::Log("item row: no list or no template for " + iconPath);
    return nullptr;
  }
  plat::GameObject* row = parent->scene()->Instantiate(itemPrefab, parent);
  if (!row) return nullptr;
  if (auto* icon = row->GetChild(0))
    if (auto* img = icon->GetComponent<plat::Image>()) img->SetSprite(iconPath);
  if (auto* text = row->GetChild(1))
    if (auto* t = text->GetComponent<plat::Text>()) t->SetText(count);
  if (auto* loss = row->Find("Loss")) loss->SetActive(change == ItemChange::Loss);
  if (auto* gain = row->Find("Gain")) gain->SetActive(change == ItemChange::Gain);
  return row;
}

const char* ItemChangeOf(plat::GameObject* row) {
  auto on = [row](const char* name) {
    plat::GameObject* mark = row ? row->Find(name) : nullptr;
    return mark && mark->activeSelf();
  };
  if (on("Loss")) return "loss";
  if (on("Gain")) return "gain";
  return nullptr;
}
