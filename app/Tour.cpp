// The screen tour: plays the real game through the driver to every screen and checks each one.
#include "Tour.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Driver.h"
#include "Game.h"
#include "data/LoadRecordData.h"
#include "platform/Component.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/headless/Headless.h"

using nlohmann::json;

namespace {

TourRenderer g_renderer;

// ---- what the player sees -------------------------------------------------------

plat::Vec2 CanvasSize(plat::Scene& scene) { return scene.canvas().size; }

// The alpha groups' alpha multiplied down to the object.
float GroupAlpha(const plat::GameObject* o) {
  float a = 1;
  for (; o; o = o->parent())
    if (auto* g = o->GetComponent<plat::CanvasGroup>()) a *= std::clamp(g->alpha(), 0.f, 1.f);
  return a;
}

bool Shown(const plat::GameObject* o) { return !o->pendingDestroy() && !o->IsHidden() && GroupAlpha(o) > 0.01f; }

// Shown and drawing something: a picture or a label that is not fully transparent.
bool Drawn(const plat::GameObject* o) {
  if (!Shown(o)) return false;
  if (auto* img = o->GetComponent<plat::Image>(); img && img->alpha() > 0.01f) {
    uint8_t r, g, b, a;
    if (!plat::ParseColor(img->color, r, g, b, a) || a > 2) return true;
  }
  if (auto* t = o->GetComponent<plat::Text>(); t && t->alpha() > 0.01f && !t->text().empty()) return true;
  return false;
}

bool GroupsLetInput(const plat::GameObject* o) {
  for (; o; o = o->parent())
    if (auto* g = o->GetComponent<plat::CanvasGroup>(); g && (!g->blocksRaycasts || !g->interactable)) return false;
  return true;
}

// A control a player could try to tap: it takes taps, shows, and no alpha group turns it off.
bool LiveControl(const plat::GameObject* o) {
  return !o->pendingDestroy() && plat::Scene::HasTapHandler(o) && !o->IsHidden() && GroupsLetInput(o);
}

bool Below(const plat::GameObject* o, const plat::GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

std::string Label(const plat::GameObject* o) {
  if (auto* t = o->GetComponent<plat::Text>(); t && !t->fullText().empty()) return plat::StripRichText(t->fullText());
  for (auto* c : o->children()) {
    if (c->pendingDestroy() || !c->activeSelf()) continue;
    std::string l = Label(c);
    if (!l.empty()) return l;
  }
  return "";
}

// The first few characters of a label, for a problem line.
std::string Quote(const std::string& text) {
  size_t bytes = 0, n = 0;
  while (bytes < text.size() && n < 14) {
    unsigned char c = static_cast<unsigned char>(text[bytes]);
    bytes += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++n;
  }
  std::string out = text.substr(0, bytes);
  for (auto& ch : out)
    if (ch == '\n') ch = ' ';
  if (bytes < text.size()) out += "…";
  return "\"" + out + "\"";
}

std::string PathTo(const plat::GameObject* o) { return plat::PathOf(o); }

// A control's label for the details of a problem line (the line's key holds only paths, so a
// relabelled control is still the same problem).
std::string Labelled(const plat::GameObject* o) {
  std::string l = Label(o);
  return l.empty() ? "unlabelled" : Quote(l);
}

// A rect as the driver writes it: [x, y, w, h] from the top left, y down, whole units.
std::string Where(plat::Scene& scene, const plat::Rect& r) {
  float top = CanvasSize(scene).y - (r.y + r.h);
  std::ostringstream s;
  s << '[' << std::lround(r.x) << ',' << std::lround(top) << ',' << std::lround(r.w) << ',' << std::lround(r.h) << ']';
  return s.str();
}

float Overlap(const plat::Rect& a, const plat::Rect& b) {
  float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

bool Contains(const plat::Rect& outer, const plat::Rect& inner, float slack) {
  return outer.x <= inner.x + slack && outer.y <= inner.y + slack && outer.x + outer.w >= inner.x + inner.w - slack &&
         outer.y + outer.h >= inner.y + inner.h - slack;
}

bool CoversCanvas(plat::Scene& scene, const plat::Rect& r) {
  plat::Vec2 c = CanvasSize(scene);
  return Contains(r, {0, 0, c.x, c.y}, 1);
}

bool OutsideCanvas(plat::Scene& scene, const plat::Rect& r) {
  plat::Vec2 c = CanvasSize(scene);
  return !Contains({0, 0, c.x, c.y}, r, 1);
}

// ---- the checks -----------------------------------------------------------------

// The layout's estimate of the room a label's text takes (used when no renderer is built).
TourLabel Estimate(plat::GameObject* o, const plat::Text& t) {
  plat::Vec2 size = o->RectSize();
  plat::Vec2 ws = o->WorldScale();
  float line = 0, widest = 0;
  for (auto& run : plat::ParseRichText(t.fullText())) {
    float fs = run.size > 0 ? run.size : t.drawnSize();
    for (uint32_t cp : plat::DecodeUtf8(run.text)) {
      float w = cp == '\n' ? 0 : plat::EstimateCharWidth(cp, fs);
      if (cp == '\n')
        line = 0;
      else if (t.wrap && line > 0 && line + w > size.x)
        line = w;
      else
        line += w;
      widest = std::max(widest, line);
    }
  }
  float h = plat::EstimateTextHeight(t.fullText(), size.x, t.drawnSize(), t.drawnLineSpacing(), t.wrap);
  return {o, widest * std::fabs(ws.x), h * std::fabs(ws.y)};
}

// Text that needs more room than its label has, or that reaches past the canvas.
void CheckText(plat::Scene& scene, const std::vector<TourLabel>* measured, std::vector<std::string>& out) {
  std::vector<TourLabel> estimated;
  if (!measured) {
    for (auto* o : scene.AllObjects())
      if (auto* t = o->GetComponent<plat::Text>(); t && !t->text().empty() && t->alpha() > 0.01f && Shown(o))
        estimated.push_back(Estimate(o, *t));
    measured = &estimated;
  }
  const float slack = 1.5f;
  for (const TourLabel& l : *measured) {
    plat::GameObject* o = l.object;
    auto* t = o->GetComponent<plat::Text>();
    if (!t) continue;
    plat::Rect box = o->WorldRect();
    std::string text = Quote(plat::StripRichText(t->fullText()));
    if (l.height > box.h + slack || l.width > box.w + slack) {
      std::ostringstream s;
      s << "text runs out of its box: " << PathTo(o) << " (" << text << " needs " << std::lround(l.width) << 'x'
        << std::lround(l.height) << ", has " << std::lround(box.w) << 'x' << std::lround(box.h) << ')';
      out.push_back(s.str());
    }
    // Where the lines land: the label's alignment places them in its box.
    plat::Rect ink = box;
    ink.w = l.width;
    if (t->align == "center")
      ink.x = box.x + (box.w - ink.w) / 2;
    else if (t->align == "right")
      ink.x = box.x + box.w - ink.w;
    ink.h = l.height;
    if (t->valign == "middle")
      ink.y = box.y + (box.h - ink.h) / 2;
    else if (t->valign == "top")
      ink.y = box.y + box.h - ink.h;
    // A scroll moves its text through the screen on purpose, and may leave what was read above it.
    plat::Vec2 canvas = CanvasSize(scene);
    bool scroller = scene.tweens().Moving(o) || box.h > canvas.y + 1 || box.w > canvas.x + 1;
    if (!scroller && ink.w > 0 && OutsideCanvas(scene, ink))
      out.push_back("text runs outside the canvas: " + PathTo(o) + " (" + text + " at " + Where(scene, ink) + ")");
    // The picture the label is written on (a page, a panel, a button) holds all of its lines.
    const plat::GameObject* page = o->parent();
    while (page && !(page->GetComponent<plat::Image>() && Drawn(page))) page = page->parent();
    if (!scroller && page && !CoversCanvas(scene, page->WorldRect()) && !Contains(page->WorldRect(), ink, 1.5f))
      out.push_back("text runs off the picture it is on: " + PathTo(o) + " (" + text + " at " + Where(scene, ink) +
                    ", " + PathTo(page) + " at " + Where(scene, page->WorldRect()) + ")");
  }
}

// What a tap at a point reaches: the control (or a control inside it), a full-screen catcher
// (an open panel's backdrop, the transition: covering everything on purpose), or something else.
enum class Reach { Control, Modal, Other };

Reach ReachAt(plat::Scene& scene, plat::GameObject* control, plat::Vec2 p, plat::GameObject*& by) {
  plat::Scene::Hit h = scene.HitTest(p);
  by = h.graphic;
  if (h.graphic && Below(h.graphic, control)) return Reach::Control;
  if (h.control && Below(h.control, control)) return Reach::Control;
  if (h.graphic && CoversCanvas(scene, h.graphic->WorldRect())) return Reach::Modal;
  return Reach::Other;
}

bool ControlAbove(const plat::GameObject* g) {
  for (; g; g = g->parent())
    if (plat::Scene::HasTapHandler(g)) return true;
  return false;
}

// Whether every point of the control lands on one picture (or a picture under it) that holds the
// whole control: a view or panel drawn over it, so it is not on show at all.
bool HiddenWhole(plat::Scene& scene, plat::GameObject* control, const plat::Rect& r) {
  const float fx[] = {0.5f, 0.2f, 0.8f, 0.2f, 0.8f}, fy[] = {0.5f, 0.2f, 0.2f, 0.8f, 0.8f};
  for (int i = 0; i < 5; ++i) {
    plat::Scene::Hit h = scene.HitTest({r.x + r.w * fx[i], r.y + r.h * fy[i]});
    const plat::GameObject* cover = h.graphic;
    while (cover && !(Drawn(cover) && Contains(cover->WorldRect(), r, 1))) cover = cover->parent();
    if (!cover || Below(control, cover)) return false;
  }
  return true;
}

void CheckControls(plat::Scene& scene, std::vector<std::string>& out) {
  std::vector<plat::GameObject*> live;  // controls a tap reaches now
  const auto all = scene.AllObjects();  // in drawing order: a later object is drawn over an earlier one
  // Backdrops that catch every tap on the canvas (an open panel's dimmer): whatever is drawn before
  // one of them is under a modal panel, even where the panel itself, not the backdrop, covers it.
  std::vector<size_t> backdrops;
  for (size_t i = 0; i < all.size(); ++i)
    if (LiveControl(all[i]) && CoversCanvas(scene, all[i]->WorldRect())) backdrops.push_back(i);
  for (size_t index = 0; index < all.size(); ++index) {
    plat::GameObject* o = all[index];
    if (!LiveControl(o)) continue;
    plat::Rect r = o->WorldRect();
    if (r.w <= 0 || r.h <= 0) continue;
    bool underBackdrop = false;
    for (size_t b : backdrops)
      if (b > index && !Below(o, all[b])) underBackdrop = true;
    if (underBackdrop) continue;  // not meant to be tapped while that panel is open
    // The centre and the inner corners, where a finger might land.
    const float fx[] = {0.5f, 0.2f, 0.8f, 0.2f, 0.8f}, fy[] = {0.5f, 0.2f, 0.2f, 0.8f, 0.8f};
    bool modal = false, reached = false;
    plat::GameObject* over = nullptr;
    for (int i = 0; i < 5; ++i) {
      plat::GameObject* by = nullptr;
      Reach reach = ReachAt(scene, o, {r.x + r.w * fx[i], r.y + r.h * fy[i]}, by);
      if (reach == Reach::Modal)
        modal = true;
      else if (reach == Reach::Control)
        reached = true;
      // Landing on another control is the overlap check's business.
      else if (!over && !ControlAbove(by))
        over = by;
    }
    if (modal) continue;  // under an open panel's backdrop: not meant to be tapped now
    // A backdrop that catches taps around a panel lies under that panel by design.
    if (CoversCanvas(scene, r)) continue;
    // Hidden whole behind a view or panel: not on show, so nothing to tap.
    if (!reached && HiddenWhole(scene, o, r)) continue;
    if (OutsideCanvas(scene, r))
      out.push_back("control outside the canvas: " + PathTo(o) + " (" + Labelled(o) + " at " + Where(scene, r) + ")");
    if (over)
      out.push_back("control under something that catches the pointer: " + PathTo(o) + " (" + Labelled(o) + " under " +
                    PathTo(over) + ")");
    if (reached && GroupAlpha(o) <= 0.05f)
      out.push_back("control takes taps while it cannot be seen: " + PathTo(o) + " (" + Labelled(o) + ")");
    if (reached) live.push_back(o);
  }
  for (size_t i = 0; i < live.size(); ++i)
    for (size_t j = i + 1; j < live.size(); ++j) {
      plat::GameObject *a = live[i], *b = live[j];
      if (Below(a, b) || Below(b, a)) continue;  // a control inside a control is one thing to tap
      plat::Rect ra = a->WorldRect(), rb = b->WorldRect();
      if (CoversCanvas(scene, ra) || CoversCanvas(scene, rb)) continue;
      if (Overlap(ra, rb) >= 4)
        out.push_back("controls overlap: " + PathTo(a) + " and " + PathTo(b) + " (" + Labelled(a) + " at " +
                      Where(scene, ra) + ", " + Labelled(b) + " at " + Where(scene, rb) + ")");
    }
  // A toast on show leaves every control that can be tapped in the clear.
  if (auto* tips = scene.FindWithTag("Tips"); tips && Shown(tips) && !Label(tips).empty()) {
    plat::Rect tr = tips->WorldRect();
    for (auto* c : live)
      if (!Below(c, tips) && Overlap(tr, c->WorldRect()) > 0)
        out.push_back("toast covers a control: " + PathTo(c) + " (" + Labelled(c) + " under the toast " +
                      Quote(Label(tips)) + ")");
  }
}

// ---- the menu after a return ------------------------------------------------------

bool UnderCollapsedView(const plat::GameObject* o) {
  for (; o; o = o->parent())
    if (o->localScale().x == 0 || o->localScale().y == 0) return true;
  return false;
}

void Widen(Placement& p, const plat::Rect& r) {
  if (!p.placed) {
    p.low = p.high = r;
    p.placed = true;
    return;
  }
  p.low = {std::min(p.low.x, r.x), std::min(p.low.y, r.y), std::min(p.low.w, r.w), std::min(p.low.h, r.h)};
  p.high = {std::max(p.high.x, r.x), std::max(p.high.y, r.y), std::max(p.high.w, r.w), std::max(p.high.h, r.h)};
}

// Whether a path lies under one already reported: each fault is named once, at its top.
bool UnderAny(const std::string& path, const std::set<std::string>& tops) {
  for (size_t k = path.find('/'); k != std::string::npos; k = path.find('/', k + 1))
    if (tops.count(path.substr(0, k))) return true;
  return false;
}

// ---- the walk -------------------------------------------------------------------

// One screen: the driver commands that lead there as a player would and, for when those
// fail, commands that reach it directly so the rest of the walk still runs ("boot": a fresh
// game). A menu after a return is compared with the menu of a fresh start.
using Commands = std::vector<std::string>;
struct Screen {
  Screen(std::string n, Commands g, Commands f = {}, bool m = false)
      : name(std::move(n)), go(std::move(g)), force(std::move(f)), menu(m) {}
  std::string name;
  Commands go, force;
  bool menu;
};
// A chapter starts from a fresh game.
using Chapter = std::vector<Screen>;

const std::string kBoot = "boot";
const std::string kJournal = "journal";  // the longest lines of the journal table, written out

std::string Tap(const std::string& path) { return json{{"cmd", "tap"}, {"target", {{"path", path}}}}.dump(); }
std::string TapText(const std::string& label) { return json{{"cmd", "tap"}, {"text", label}}.dump(); }
std::string Wait(double s) { return json{{"cmd", "advance"}, {"seconds", s}}.dump(); }
std::string Key(const std::string& k) { return json{{"cmd", "key"}, {"key", k}}.dump(); }
std::string Survivor(const json& fields) {
  return json{{"cmd", "set"}, {"target", {{"record", "PlayerAttribute"}}}, {"fields", fields}}.dump();
}
std::string SetOn(const std::string& component, const json& fields) {
  return json{{"cmd", "set"}, {"target", {{"component", component}}}, {"fields", fields}}.dump();
}
std::string Call(const std::string& component, const std::string& method, const json& args = json::array()) {
  return json{{"cmd", "call"}, {"target", {{"component", component}}}, {"method", method}, {"args", args}}.dump();
}

// Leaving an event without choosing (a tap on the backdrop beside the panel), and leaving play
// for the menu as the exit panel's 离开 does.
const std::string kClosePanel = Call("PanelBG", "Click");
const std::string kLeaveNow = Call("Exit", "ExitGame");

Commands Join(std::initializer_list<Commands> parts) {
  Commands out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::string kCard1About = "Canvas/StorySelect/Card1/About";
const std::string kConfirm = "Canvas/PlayerSelect/PlayerPanel/Box/Confirm";
const std::string kChoice3 = "Canvas/GameView/ChoicePanel/Choices/ChoiceButton#3";
const std::string kFinish = "Canvas/GameView/FinishPanel/Choices/ChoiceButton";
const std::string kUpgradeConfirm = "Canvas/GameView/FacilityPanel/Box/Confirm";
const std::string kEndDay = "Canvas/GameView/DayEnd/EndDay";
const std::string kLeave = "Canvas/ExitPanel/Box/Leave";
const std::string kUpgradeWait = Wait(2.3);  // the upgrade's fade out and in

// From a fresh menu into day 1 of a story with the first survivor: the narration played out
// and the first event answered.
Commands IntoDayOne(int story) {
  Commands pick = story == 1 ? Commands{TapText("新的生活"), Wait(1)}
                             : Commands{TapText("选择剧本"), Wait(1),
                                        Tap("Canvas/StorySelect/Card" + std::to_string(story)), Wait(1)};
  return Join({pick,
               {Tap("Canvas/PlayerSelect/Survivor1"), Wait(0.5), Tap(kConfirm), Wait(35),
                Tap("Canvas/GuideView/Continue"), Wait(2), Tap(kChoice3), Wait(1), Tap(kFinish), Wait(1)}});
}

// A facility's tile and panels in each of their states, from unbuilt to harvest.
void FacilityScreens(Chapter& ch, const std::string& name, const std::string& component, const json& ready) {
  const std::string tile = "Canvas/GameView/Shelter/" + component;
  const std::string enough =
      Survivor({{"time", 6}, {"backpack", {{"materialCount", 30}, {"foodCount", 9}, {"waterCount", 9}}}});
  ch.push_back({name + " upgrade panel", {enough, Tap(tile + "/Upgrade"), Wait(0.5)}});
  ch.push_back({name + " built", {Tap(kUpgradeConfirm), kUpgradeWait}});
  if (ready.is_null()) return;
  ch.push_back({name + " expense panel", {enough, Tap(tile + "/State"), Wait(0.5)}});
  ch.push_back({name + " in use", {Tap("Canvas/GameView/" + component + "ExpendPanel/Box/Confirm"), Wait(0.5)}});
  ch.push_back({name + " harvest panel",
                {SetOn(component, ready), Call(component, "Refresh"), Tap(tile + "/State"), Wait(0.5)}});
  ch.push_back(
      {name + " after the harvest", {Tap("Canvas/GameView/" + component + "HarvestPanel/Box/Confirm"), Wait(1.2)}});
}

std::vector<Chapter> Walk() {
  std::vector<Chapter> w;
  w.push_back({
      {"menu", {}},
      {"help", {Tap("Canvas/MenuView/Help"), Wait(0.5)}},
      {"menu after help", {Tap("Canvas/MenuView/HelpPopup"), Wait(0.5)}, {kBoot}, true},
      {"about", {TapText("关于"), Wait(0.5)}},
      {"menu after about", {Tap("Canvas/AboutView/Back"), Wait(0.5)}, {kBoot}, true},
      {"past lives, none yet", {TapText("往昔"), Wait(0.5)}},
      {"menu after past lives", {Key("Escape"), Wait(0.5)}, {kBoot}, true},
  });
  const Commands toStories = {TapText("选择剧本"), Wait(1)};
  auto description = [&](int n) {
    std::string about = "Canvas/StorySelect/Card" + std::to_string(n) + "/About";
    return Screen{"story " + std::to_string(n) + " description",
                  {TapText("关闭"), Wait(0.5), Tap(about), Wait(1)},
                  Join({{kBoot}, toStories, {Tap(about), Wait(1)}})};
  };
  w.push_back({
      {"story selection", toStories},
      {"story 1 description", {Tap(kCard1About), Wait(1)}},
      description(2),
      {"story 2 description last page", {TapText("下一页"), Wait(0.5), TapText("下一页"), Wait(0.5)}},
      description(3),
      {"menu after story selection", {Key("Escape"), Wait(0.5), TapText("返回"), Wait(1)}, {kBoot}, true},
  });
  w.push_back({
      {"survivor selection", {TapText("新的生活"), Wait(1)}},
      {"survivor detail", {Tap("Canvas/PlayerSelect/Survivor1"), Wait(0.5)}},
      {"menu after survivor selection",
       {Tap("Canvas/PlayerSelect/PlayerPanel/Box/Cancel"), Wait(0.5), Key("Escape"), Wait(1)},
       {kBoot},
       true},
  });
  Chapter day = {
      {"narration",
       {TapText("新的生活"), Wait(1), Tap("Canvas/PlayerSelect/Survivor1"), Wait(0.5), Tap(kConfirm), Wait(3)}},
      {"narration end", {Wait(32)}},
      {"choice panel", {Tap("Canvas/GuideView/Continue"), Wait(2)}},
      {"finish panel", {Tap(kChoice3), Wait(1)}},
      {"game view with the first hint", {Tap(kFinish), Wait(1)}},
      {"game view", {Tap("Canvas/HintCard"), Wait(0.5)}},
      {"long journal", {kJournal, Wait(3.5)}},
      {"diary", {TapText("日记"), Wait(0.5)}},
      {"game view after the diary", {Key("Escape"), Wait(0.5)}},
      {"first-day hint on the hours", {Survivor({{"time", 12}}), Wait(0.5)}},
      {"game view after the hint", {Tap("Canvas/HintCard"), Wait(0.5)}},
      {"game view with an empty journal", {Call("Record", "ClearAllRecord"), Wait(0.5)}},
  };
  FacilityScreens(day, "garden", "Garden", {{"growthDay", 4}});
  FacilityScreens(day, "trap", "Trap", {{"state", 3}});
  FacilityScreens(day, "well", "Well", {{"growthDay", 3}});
  FacilityScreens(day, "fence", "Fence", nullptr);
  const std::string fenceUpgrade = "Canvas/GameView/Shelter/Fence/Upgrade";
  const std::string enough = Survivor({{"time", 6}, {"backpack", {{"materialCount", 30}}}});
  day.push_back({"fence level 2 upgrade panel", {enough, Tap(fenceUpgrade), Wait(0.5)}});
  day.push_back(
      {"fence at its top level",
       {Tap(kUpgradeConfirm), kUpgradeWait, enough, Tap(fenceUpgrade), Wait(0.5), Tap(kUpgradeConfirm), kUpgradeWait}});
  day.push_back({"upgrade panel without material",
                 {Survivor({{"time", 6}, {"backpack", {{"materialCount", 0}}}}),
                  Tap("Canvas/GameView/Shelter/Garden/Upgrade"), Wait(0.5)}});
  day.push_back({"toast", {Tap(kUpgradeConfirm), Wait(0.6)}});
  day.push_back(
      {"exit panel", {Tap("Canvas/GameView/FacilityPanel/Box/Cancel"), Wait(1.5), TapText("菜单"), Wait(0.5)}});
  day.push_back({"menu after the exit panel", {Tap(kLeave), Wait(1)}, {kLeaveNow, Wait(1)}, true});
  w.push_back(day);

  // The settings view, and the menu at the largest text size.
  const std::string settings = "Canvas/SettingsView/";
  w.push_back({
      {"settings", {Tap("Canvas/MenuView/Settings"), Wait(0.5)}},
      {"settings: the hints again", {Tap(settings + "Hints/Again"), Wait(0.6)}},
      {"settings with larger text", {Tap(settings + "TextSize/Larger"), Wait(0.5)}},
      {"menu with larger text", {Key("Escape"), Wait(0.5)}},
  });
  w.push_back({
      {"settings from the exit panel",
       Join({IntoDayOne(1), {TapText("菜单"), Wait(0.5), Tap("Canvas/ExitPanel/Box/Settings"), Wait(0.5)}})},
      {"exit panel after the settings", {Key("Escape"), Wait(0.5)}},
  });
  w.push_back({
      {"day end", Join({IntoDayOne(1), {Tap(kEndDay), Wait(1.5)}})},
      {"next day with a toast", {Wait(3.1)}},
      {"menu after leaving day 2",
       {kClosePanel, Wait(0.5), TapText("菜单"), Wait(0.5), Tap(kLeave), Wait(1)},
       {kLeaveNow, Wait(1)},
       true},
      {"new game panel", {TapText("新的生活"), Wait(0.5)}},
      {"menu after the new game panel", {Tap("Canvas/NewGamePanel/Box/Cancel"), Wait(0.5)}, {kBoot}, true},
      {"game view after continuing", {TapText("继续"), Wait(1.5)}},
      {"death",
       {kClosePanel, Wait(0.5), Survivor({{"hungry", -2}, {"backpack", {{"foodCount", 0}}}}), Tap(kEndDay), Wait(2)}},
      {"death note", {Wait(2)}},
      {"menu after death", {Wait(6)}, {kBoot}, true},
      {"past lives after a death", {TapText("往昔"), Wait(0.5)}},
  });
  w.push_back({
      {"war ends", Join({IntoDayOne(1), {Survivor({{"day", 59}}), Tap(kEndDay), Wait(1.5)}})},
      {"end screen", {Wait(3)}},
      {"end screen scrolled", {Wait(30)}},
      {"menu after the end screen", {Tap("Canvas/EndView/Continue"), Wait(1)}, {kBoot}, true},
      {"past lives with an ending seen", {TapText("往昔"), Wait(0.5)}},
  });
  w.push_back({
      {"ending view", Join({IntoDayOne(2), {Survivor({{"day", 59}, {"goodAndEvil", 30}}), Tap(kEndDay), Wait(5.5)}})},
      {"end screen after the ending", {Tap("Canvas/EndingView/Continue"), Wait(1.5)}},
      {"menu after the ending", {Wait(31), Tap("Canvas/EndView/Continue"), Wait(1)}, {kBoot}, true},
  });
  // The other ending of story 2, and its own closing words scrolled to their end.
  w.push_back({
      {"the other ending",
       Join({IntoDayOne(2), {Survivor({{"day", 59}, {"goodAndEvil", -30}}), Tap(kEndDay), Wait(5.5)}})},
      {"end screen after the other ending", {Tap("Canvas/EndingView/Continue"), Wait(1.5)}},
      {"its closing words scrolled", {Wait(31)}},
  });
  return w;
}

std::string FileName(int index, const std::string& screen) {
  std::string slug;
  for (char c : screen) slug += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  char num[16];  // room for any int, so the name is never cut short
  std::snprintf(num, sizeof num, "%02d-", index);
  return num + slug + ".png";
}

struct Options {
  GameOptions game;
  std::string out, known;
};

// The tour's own options; the rest (--size, --assets, --seed) are the game's.
bool Parse(const std::vector<std::string>& args, Options& o, std::string& err) {
  std::vector<std::string> game;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--out" && args[i] != "--known") {
      game.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size()) {
      err = args[i] + " needs a value";
      return false;
    }
    (args[i] == "--out" ? o.out : o.known) = args[i + 1];
    ++i;
  }
  o.game.seed = 1;
  if (!ParseOptions(game, o.game, err)) return false;
  o.game.headless = o.game.driver = true;
  return true;
}

// The known problems at one screen size: the lines "WxH screen: problem" of the file.
bool ReadKnown(const std::string& file, const std::string& size, std::vector<std::string>& known) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto sp = line.find(' ');
    if (sp != std::string::npos && line.substr(0, sp) == size) known.push_back(line.substr(sp + 1));
  }
  return true;
}

// A problem without its details in parentheses: what the known list names, so that a
// problem that is still there but measures a little differently stays the same problem.
std::string KeyOf(const std::string& problem) {
  auto p = problem.find(" (");
  return p == std::string::npos ? problem : problem.substr(0, p);
}

class Tour {
 public:
  explicit Tour(Options o) : opts_(std::move(o)) {}

  int Run() {
    std::string err;
    if (!opts_.out.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(opts_.out, ec);
      if (ec) {
        std::cerr << "holdout tour: cannot make " << opts_.out << ": " << ec.message() << '\n';
        return 2;
      }
    }
    for (const Chapter& ch : Walk()) {
      if (!Boot(err)) {
        std::cerr << err;
        return 2;
      }
      for (const Screen& s : ch) {
        std::string why;
        bool reached = Play(s.go, why);
        if (!reached) {
          Report(s.name, "cannot get here: " + why);
          if (s.force.empty() || !Play(s.force, why)) break;  // the rest of the chapter needs this screen
        }
        Visit(s, reached);
      }
    }
    return Finish();
  }

 private:
  bool Boot(std::string& err) {
    driver_.reset();
    game_ = std::make_unique<Game>();
    ResetProcessState();
    std::vector<std::string> msgs;
    int status = 0;
    if (!game_->Boot(opts_.game, msgs, status)) {
      for (auto& m : msgs) err += m + "\n";
      return false;
    }
    driver_ = std::make_unique<Driver>(game_->scene());
    return true;
  }

  // Runs commands; false with the failing command and the driver's answer.
  bool Play(const Commands& cmds, std::string& why) {
    for (auto& c : cmds) {
      if (c == kBoot) {
        if (!Boot(why)) return false;
        continue;
      }
      if (c == kJournal) {
        if (!Play(LongJournal(), why)) return false;
        continue;
      }
      json answer = json::parse(driver_->HandleLine(c));
      if (!answer.value("ok", false)) {
        why = Brief(c) + ": " + answer.value("error", std::string("?"));
        return false;
      }
    }
    return true;
  }

  // The six longest lines of the journal table, written as the day's record.
  static Commands LongJournal() {
    std::vector<std::string> lines;
    for (auto& [id, row] : LoadRecordData::getInstance().dbDictionary) lines.push_back(row.record);
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
      return plat::Utf16Length(a) > plat::Utf16Length(b);
    });
    if (lines.size() > 6) lines.resize(6);
    Commands out;
    for (auto& l : lines) out.push_back(Call("Record", "DisplayRecord", json::array({l})));
    return out;
  }

  static std::string Brief(const std::string& cmd) {
    json c = json::parse(cmd);
    std::string name = c["cmd"].get<std::string>();
    if (c.contains("target") && c["target"].contains("path"))
      return name + " " + c["target"]["path"].get<std::string>();
    if (c.contains("text")) return name + " " + c["text"].get<std::string>();
    if (c.contains("key")) return name + " " + c["key"].get<std::string>();
    if (c.contains("method")) return name + " " + c["method"].get<std::string>();
    return name;
  }

  void Visit(const Screen& s, bool reached) {
    ++screens_;
    plat::Scene& scene = game_->scene();
    std::vector<TourLabel> labels;
    bool measured = false;
    if (g_renderer) {
      std::string file =
          opts_.out.empty() ? "" : (std::filesystem::path(opts_.out) / FileName(screens_, s.name)).string();
      std::string err;
      measured = g_renderer(scene, file, labels, err);
      if (!measured) Report(s.name, "cannot draw the screen: " + err);
    }
    for (auto& p : CheckScreen(scene, measured ? &labels : nullptr)) Report(s.name, p);
    if (screens_ == 1)
      fresh_ = SamplePlacements(scene, kSampleFrames);
    else if (s.menu && reached)
      for (auto& p : ComparePlacements(fresh_, SamplePlacements(scene, kSampleFrames))) Report(s.name, p);
  }

  void Report(const std::string& screen, const std::string& problem) {
    std::string line = screen + ": " + problem;
    if (std::find(problems_.begin(), problems_.end(), line) == problems_.end()) problems_.push_back(line);
  }

  int Finish() {
    for (auto& p : problems_) std::cout << p << '\n';
    std::cout << "tour: " << screens_ << " screens, " << problems_.size() << " problems\n";
    if (opts_.known.empty()) return problems_.empty() ? 0 : 1;
    // Against the problems still known at this size: a new one fails, and so does one that is
    // fixed but still listed, so the list only ever shrinks.
    std::string size = std::to_string(opts_.game.screenW) + "x" + std::to_string(opts_.game.screenH);
    std::vector<std::string> known;
    if (!ReadKnown(opts_.known, size, known)) {
      std::cerr << "holdout tour: cannot read " << opts_.known << '\n';
      return 2;
    }
    std::set<std::string> seen, listed(known.begin(), known.end());
    int differences = 0;
    for (auto& p : problems_) {
      seen.insert(KeyOf(p));
      if (listed.count(KeyOf(p))) continue;
      std::cout << "tour: new problem, not in " << opts_.known << ": " << size << ' ' << KeyOf(p) << '\n';
      ++differences;
    }
    for (auto& k : listed)
      if (!seen.count(k)) {
        std::cout << "tour: fixed, so remove it from " << opts_.known << ": " << size << ' ' << k << '\n';
        ++differences;
      }
    std::cout << "tour: " << differences << " differences from " << opts_.known << " at " << size << '\n';
    return differences ? 1 : 0;
  }

  static constexpr int kSampleFrames = 150;  // 2.5 s: longer than one swing of anything that bobs
  Options opts_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<Driver> driver_;
  Placements fresh_;
  std::vector<std::string> problems_;
  int screens_ = 0;
};

}  // namespace

void SetTourRenderer(TourRenderer renderer) { g_renderer = std::move(renderer); }

std::vector<std::string> CheckScreen(plat::Scene& scene, const std::vector<TourLabel>* measured) {
  scene.UpdateLayout();
  std::vector<std::string> out;
  CheckText(scene, measured, out);
  CheckControls(scene, out);
  return out;
}

Placements SamplePlacements(plat::Scene& scene, int frames) {
  Placements out;
  for (int f = 0; f < frames; ++f) {
    plat::headless::RunFrames(scene, 1);
    scene.UpdateLayout();
    for (auto* o : scene.AllObjects()) {
      if (o->pendingDestroy()) continue;
      Placement& p = out[PathTo(o)];
      if (!UnderCollapsedView(o)) Widen(p, o->WorldRect());
      if (Drawn(o)) p.everVisible = true;
    }
  }
  return out;
}

std::vector<std::string> ComparePlacements(const Placements& fresh, const Placements& now) {
  std::vector<std::string> out;
  std::set<std::string> reported;
  const float slack = 2;
  auto beyond = [&](float lo, float hi, float flo, float fhi) { return lo < flo - slack || hi > fhi + slack; };
  for (auto& [path, p] : now) {
    if (!p.everVisible || UnderAny(path, reported)) continue;
    auto it = fresh.find(path);
    if (it == fresh.end() || !it->second.placed) {
      out.push_back("left open: " + path);
      reported.insert(path);
      continue;
    }
    const Placement& f = it->second;
    bool moved = beyond(p.low.x, p.high.x, f.low.x, f.high.x) || beyond(p.low.y, p.high.y, f.low.y, f.high.y);
    bool resized = beyond(p.low.w, p.high.w, f.low.w, f.high.w) || beyond(p.low.h, p.high.h, f.low.h, f.high.h);
    if (!moved && !resized) continue;
    std::ostringstream s;
    s << (moved ? "moved: " : "resized: ") << path << " (x " << std::lround(p.low.x) << ".." << std::lround(p.high.x)
      << " y " << std::lround(p.low.y) << ".." << std::lround(p.high.y) << " size " << std::lround(p.high.w) << 'x'
      << std::lround(p.high.h) << "; belongs at x " << std::lround(f.low.x) << ".." << std::lround(f.high.x) << " y "
      << std::lround(f.low.y) << ".." << std::lround(f.high.y) << " size " << std::lround(f.high.w) << 'x'
      << std::lround(f.high.h) << ')';
    out.push_back(s.str());
    reported.insert(path);
  }
  for (auto& [path, f] : fresh) {
    if (!f.everVisible || UnderAny(path, reported)) continue;
    auto it = now.find(path);
    if (it == now.end() || !it->second.everVisible) {
      out.push_back("missing: " + path);
      reported.insert(path);
    }
  }
  return out;
}

int RunTour(const std::vector<std::string>& args) {
  Options o;
  std::string err;
  if (!Parse(args, o, err)) {
    std::cerr << "holdout tour: " << err << '\n';
    return 2;
  }
  return Tour(std::move(o)).Run();
}
