// Item rows: an icon (child 0) and a count text (child 1), built from the item-row template.
#pragma once
#include <string>

#include "platform/GameObject.h"
#include "platform/SceneLoader.h"

// What a row means for the survivor: the template's "Loss" or "Gain" mark shows beside the count,
// which itself never carries a sign.
enum class ItemChange { None, Loss, Gain };

// Adds a row under `parent` with the picture at `iconPath` and the text "*count" (`count` ≥ 0). A
// screen reader reads the row as the item's name, the shown mark's own words and the count
// ("食物 减少3"): the row's `describe`.
plat::GameObject* AddItemRow(plat::GameObject* parent, const plat::Prefab* itemPrefab, const std::string& iconPath,
                             const std::string& itemName, long long count, ItemChange change = ItemChange::None);
// Whether `row` is the row AddItemRow would build from these: the same picture, count, mark and
// words. A list whose rows all show what it is to show again is left as it stands.
bool ItemRowShows(plat::GameObject* row, const std::string& iconPath, const std::string& itemName, long long count,
                  ItemChange change);
// The change a row shows: "loss", "gain" or null (for the driver).
const char* ItemChangeOf(plat::GameObject* row);
