// Building item rows for the finish panel and the facility panels.
#include "present/ItemRow.h"

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/UI.h"

plat::GameObject* AddItemRow(plat::GameObject* parent, const plat::Prefab* itemPrefab, const std::string& iconPath,
                             const std::string& itemName, long long count, ItemChange change) {
  if (!parent || !itemPrefab) {
    plat::Log("item row: no list or no template for " + iconPath);
    return nullptr;
  }
  plat::GameObject* row = parent->scene()->Instantiate(itemPrefab, parent);
  if (!row) return nullptr;
  if (auto* icon = row->GetChild(0))
    if (auto* img = icon->GetComponent<plat::Image>()) img->SetSprite(iconPath);
  const std::string n = std::to_string(count);
  if (auto* text = row->GetChild(1))
    if (auto* t = text->GetComponent<plat::Text>()) t->SetText("*" + n);
  std::string said;
  auto mark = [&](const char* name, bool shown) {
    plat::GameObject* m = row->Find(name);
    if (!m) return;
    m->SetActive(shown);
    if (shown) said = m->describe;
  };
  mark("Loss", change == ItemChange::Loss);
  mark("Gain", change == ItemChange::Gain);
  row->describe = itemName.empty() ? said + n : itemName + " " + said + n;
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
