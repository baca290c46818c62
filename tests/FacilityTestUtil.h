// Helpers for the shelter tests: the four facilities and their panels on the shipped scene, played through the driver.
#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/UI.h"

namespace shelter {

using nlohmann::json;

inline const std::string kShelter = "Canvas/GameView/Shelter/";
inline const std::string kFacilityPanel = "Canvas/GameView/FacilityPanel";

inline json Component(const std::string& type, const std::string& facility) {
  return type == facility ? json{{"component", type}} : json{{"component", type}, {"on", facility}};
}
inline void Set(TestGame& g, const json& target, const json& fields) {
  json r = g.Cmd(json{{"cmd", "set"}, {"target", target}, {"fields", fields}});
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
}
inline json Get(TestGame& g, const json& target) {
  json r = g.Cmd(json{{"cmd", "get"}, {"target", target}});
  EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
  return r.value("fields", json::object());
}
inline json Call(TestGame& g, const json& target, const std::string& method, const json& args = json::array()) {
  json r = g.Cmd(json{{"cmd", "call"}, {"target", target}, {"method", method}, {"args", args}});
  EXPECT_TRUE(r["ok"].get<bool>()) << method << ": " << r.dump();
  return r.value("result", json());
}
// The facility's Facility component ("Garden", "Trap", "Well", "Fence").
inline json FacilityOf(const std::string& name) { return Component("Facility", name); }

// Puts a facility at a level and refreshes both of its components, as a reload does.
inline void SetLevel(TestGame& g, const std::string& name, int level) {
  Set(g, FacilityOf(name), {{"facilityLevel", level}});
  Call(g, FacilityOf(name), "Refresh");
  if (name != "Fence") Call(g, json{{"component", name}}, "Refresh");
}

inline json Survivor(TestGame& g) { return g.State()["survivor"]; }
inline json Facilities(TestGame& g) { return g.State()["facilities"]; }
inline std::string Toast(TestGame& g) {
  json t = g.State()["toast"]["text"];
  return t.is_string() ? t.get<std::string>() : "";
}
inline void ClearToast(TestGame& g) {
  if (auto* d = g.scene().Find("Canvas/Tips/Desc"))
    if (auto* t = d->GetComponent<plat::Text>()) t->SetText("");
}

// The count texts of the item rows in a list ("*4", "*1").
inline std::vector<std::string> Rows(TestGame& g, const std::string& listPath) {
  std::vector<std::string> out;
  plat::GameObject* list = g.scene().Find(listPath);
  EXPECT_NE(list, nullptr) << listPath;
  if (!list) return out;
  for (auto* row : list->children())
    if (auto* count = row->GetChild(1))
      if (auto* t = count->GetComponent<plat::Text>()) out.push_back(t->text());
  return out;
}
inline std::vector<std::string> RowIcons(TestGame& g, const std::string& listPath) {
  std::vector<std::string> out;
  if (plat::GameObject* list = g.scene().Find(listPath))
    for (auto* row : list->children())
      if (auto* icon = row->GetChild(0))
        if (auto* i = icon->GetComponent<plat::Image>()) out.push_back(i->sprite());
  return out;
}

inline std::string Label(TestGame& g, const std::string& path) {
  plat::GameObject* o = g.scene().Find(path);
  EXPECT_NE(o, nullptr) << path;
  auto* t = o ? o->GetComponent<plat::Text>() : nullptr;
  return t ? t->text() : "";
}
inline std::string StateLabel(TestGame& g, const std::string& name) {
  return Label(g, kShelter + name + "/State/Label");
}
inline bool Shown(TestGame& g, const std::string& path) { return g.scene().Find(path)->localScale().x == 1.f; }

// A booted game with the game view up, an empty log and no sounds pending.
inline void Boot(TestGame& g) {
  g.Boot();
  views::ShowGameView(g);
  plat::ClearLog();
  plat::Audio::TakePlayed();
}

}  // namespace shelter
