// Item rows: an icon (child 0) and a count text (child 1), built from the item-row template.
#pragma once
#include <string>

#include "platform/GameObject.h"
#include "platform/SceneLoader.h"

// Adds a row under `parent` with the picture at `iconPath` and the text `count` ("*3").
plat::GameObject* AddItemRow(plat::GameObject* parent, const plat::Prefab* itemPrefab, const std::string& iconPath,
                             const std::string& count);
