// The back key's targets: views and panels the player can leave, and which of them is on top.
#include "ui/Back.h"

#include <algorithm>

#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace {

// A tap could reach the control if nothing covered it: a covered control is fine here, since the
// panel that covers it is the one being left (the background behind a choice panel). A control in a
// group still fading in is not pressed: the ending's 继续 would skip the ending before it is read.
bool Pressable(plat::GameObject* c) {
  if (c->IsHidden() || !plat::Scene::HasTapHandler(c)) return false;
  for (const plat::GameObject* g = c; g; g = g->parent())
    if (auto* cg = g->GetComponent<plat::CanvasGroup>();
        cg && (!cg->interactable || !cg->blocksRaycasts || cg->alpha() < 0.999f))
      return false;
  return true;
}

bool Within(const plat::GameObject* o, const plat::GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

void Collect(plat::GameObject* o, std::vector<Back*>& out) {
  if (auto* b = o->GetComponent<Back>()) out.push_back(b);
  for (auto* c : o->children())
    if (!c->pendingDestroy()) Collect(c, out);
}

}  // namespace

void Back::Awake() { shownByActivation_ = !gameObject->activeSelf(); }

void Back::GoBack() {
  if (Control) {
    if (Pressable(Control)) gameObject->scene()->DispatchTap(Control);
  } else if (Open) {
    Open->SetScale(1.f);
  } else {
    Close();
  }
}

void Back::Close() {
  if (shownByActivation_) {
    gameObject->SetActive(false);
  } else {
    // A popup still growing in would come back after closing.
    gameObject->scene()->tweens().KillFor(gameObject, "scale");
    gameObject->SetScale(0.f);
  }
}

std::vector<Back*> BacksUnder(plat::GameObject* root) {
  std::vector<Back*> out;
  if (root) Collect(root, out);
  return out;
}

Back* TopmostBack(plat::Scene& scene) {
  Back* top = nullptr;
  for (auto* b : BacksUnder(scene.root()))
    if (!b->gameObject->IsHidden()) top = b;
  if (!top) return nullptr;
  // Whatever the pointer lands on at its centre is the object itself, something inside it, or
  // something drawn before it; anything else covers it.
  plat::Scene::Hit h = scene.HitTest(top->gameObject->WorldRect().Center());
  if (!h.graphic || Within(h.graphic, top->gameObject)) return top;
  auto all = scene.AllObjects();
  auto at = [&](plat::GameObject* o) { return std::find(all.begin(), all.end(), o) - all.begin(); };
  return at(h.graphic) < at(top->gameObject) ? top : nullptr;
}

static plat::Registrar<Back> reg("Back", {plat::Field("Control", &Back::Control), plat::Field("Open", &Back::Open)},
                                 {plat::Method("GoBack", &Back::GoBack), plat::Method("Close", &Back::Close)});

// The object the back key would leave now (null on the main menu or while input is blocked).
static plat::StateSection backState("back", [](plat::Scene& s) -> plat::json {
  Back* b = TopmostBack(s);
  return b ? plat::json(plat::PathOf(b->gameObject)) : plat::json(nullptr);
});
