// Transition background: the developer fade and the helpers for covering the screen.
#include "present/TransitionBackgroundScript.h"

#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/UI.h"

// Fades the full-screen picture in and out, and gives other code the same two controls separately.
// The developer key runs BeginTransition, which touches the picture's alpha alone. In the helpers,
// SetBlocking changes the alpha group and FadeTo the picture; neither calls the other, so the
// caller decides their order. The "transition" state section reports the two values side by side.
void TransitionBackgroundScript::Update() {
  if (plat::Input::GetDevKeyDown("A")) BeginTransition();
}

void TransitionBackgroundScript::BeginTransition() {
  auto* img = GetComponent<plat::Image>();
  if (!img) return;
  // The fade back starts from the completion of the first, so clearing begins once the cover fade
  // has ended.
  plat::Anim::FadeImage(img, 1.f, 1.f).Reduced(plat::Calm::Quick).OnComplete([img] {
    plat::Anim::FadeImage(img, 0.f, 1.f).Reduced(plat::Calm::Quick);
  });
}

namespace transition {
void SetBlocking(plat::GameObject* tb, bool blocks) {
  if (!tb) return;
  if (auto* g = tb->GetComponent<plat::CanvasGroup>()) g->PutBlocks(blocks);
}
plat::TweenHandle FadeTo(plat::GameObject* tb, float alpha, float seconds, plat::Calm calm) {
  // Without a background no fade starts and the caller gets an empty handle.
  if (!tb) return {};
  return plat::Anim::FadeImage(tb->GetComponent<plat::Image>(), alpha, seconds).Reduced(calm);
}
}  // namespace transition

static plat::Registrar<TransitionBackgroundScript> reg("TransitionBackgroundScript", {},
                                                       {plat::Method("BeginTransition",
                                                                     &TransitionBackgroundScript::BeginTransition)});

static plat::StateSection transitionState("transition", [](plat::Scene& s) -> plat::json {
  // Both keys are there even when no background object exists.
  plat::json j{{"alpha", 0.0}, {"blocking", false}};
  if (auto* o = s.FindWithTag("TransitionBackground")) {
    if (auto* i = o->GetComponent<plat::Image>()) j["alpha"] = i->alpha();
    if (auto* g = o->GetComponent<plat::CanvasGroup>()) j["blocking"] = g->blocksRaycasts;
  }
  return j;
});
