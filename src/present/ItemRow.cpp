// Building item rows for the finish panel and the facility panels.
#include "present/ItemRow.h"

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/UI.h"

// Builds item rows from a template and reads them back. AddItemRow fills the picture, the count
// text, the two marks and the spoken line, and skips a child the template lacks; it returns null
// when the list or the template is missing or no row is made. ItemRowShows works out the same text
// and words again and compares them with the row, so a change to how one forms them must be made
// in both. ItemChangeOf looks at the marks alone.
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
  // Sets each mark on or off explicitly, so the state the template came with doesn't matter. With
  // None, said stays empty.
  auto mark = [&](const char* name, bool shown) {
    plat::GameObject* m = row->Find(name);
    if (!m) return;
    m->SetActive(shown);
    if (shown) said = m->describe;
  };
  mark("Loss", change == ItemChange::Loss);
  mark("Gain", change == ItemChange::Gain);
  // A nameless row that shows a mark reads like "减少3"; a named one without a mark like "食物 3".
  row->describe = itemName.empty() ? said + n : itemName + " " + said + n;
  return row;
}

bool ItemRowShows(plat::GameObject* row, const std::string& iconPath, const std::string& itemName, long long count,
                  ItemChange change) {
  if (!row) return false;
  auto* icon = row->GetChild(0);
  auto* img = icon ? icon->GetComponent<plat::Image>() : nullptr;
  // A row without a picture counts as different.
  if (!img || img->sprite() != iconPath) return false;
  const std::string n = std::to_string(count);
  auto* text = row->GetChild(1);
  auto* t = text ? text->GetComponent<plat::Text>() : nullptr;
  if (!t || t->text() != "*" + n) return false;
  std::string said;
  auto mark = [&](const char* name, bool shown) {
    plat::GameObject* m = row->Find(name);
    // A missing mark is no difference, because AddItemRow skips it too and adds no words for it.
    if (!m) return true;
    if (shown) said = m->describe;
    return m->activeSelf() == shown;
  };
  if (!mark("Loss", change == ItemChange::Loss) || !mark("Gain", change == ItemChange::Gain)) return false;
  return row->describe == (itemName.empty() ? said + n : itemName + " " + said + n);
}

const char* ItemChangeOf(plat::GameObject* row) {
  auto on = [row](const char* name) {
    plat::GameObject* mark = row ? row->Find(name) : nullptr;
    return mark && mark->activeSelf();
  };
  // Loss is asked first, so it wins if both marks are on.
  if (on("Loss")) return "loss";
  if (on("Gain")) return "gain";
  return nullptr;
}
