// Item rows: an icon (child 0) and a count text (child 1), built from the item-row template.
#pragma once
#include <string>

#include "platform/GameObject.h"
#include "platform/SceneLoader.h"

// What a row means for the survivor: the template's "Loss" or "Gain" mark shows beside the count,
// which itself never carries a sign.
enum class ItemChange { None, Loss, Gain };

// Adds a row under `parent` with the picture at `iconPath` and the text `count` ("*3").
plat::GameObject* AddItemRow(plat::GameObject* parent, const plat::Prefab* itemPrefab, const std::string& iconPath,
                             const std::string& count, ItemChange change = ItemChange::None);
// The change a row shows: "loss", "gain" or null (for the driver).
const char* ItemChangeOf(plat::GameObject* row);
