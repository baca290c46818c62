// Toast messages.
#include "present/Tips.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "present/KeepClear.h"

void Tips::Display(const std::string& desc) {
  ++shown;
  if (Desc)
    if (auto* t = Desc->GetComponent<plat::Text>()) t->SetText(desc);
  // Placed before it starts to show, so it never appears over a control the player needs.
  if (auto* k = GetComponent<KeepClear>()) k->Place();
  auto* group = GetComponent<plat::CanvasGroup>();
  if (!group) return;
  // No hold between the two fades; a new toast restarts the fade-in from where it is. Under reduced
  // motion the fades are short and the toast stays for the same 2 s, so it is read as long.
  plat::Anim::FadeGroup(group, 1.f, 1.f).Reduced(plat::Calm::Early).OnComplete([group] {
    plat::Anim::FadeGroup(group, 0.f, 1.f).Reduced(plat::Calm::Late);
  });
}

void ShowTip(plat::GameObject* tipsObject, const std::string& text) {
  if (!tipsObject) {
    plat::Log("tips: no toast object for " + text);
    return;
  }
  if (auto* t = tipsObject->GetComponent<Tips>()) t->Display(text);
}

void RefuseTip(plat::GameObject* tipsObject, const std::string& text) {
  ShowTip(tipsObject, text);
  auto* t = tipsObject ? tipsObject->GetComponent<Tips>() : nullptr;
  if (t) ++t->refusals;
  if (t && t->RefuseVoice)
    if (auto* a = t->RefuseVoice->GetComponent<plat::AudioSource>()) a->Play();
}

static plat::Registrar<Tips> reg("Tips",
                                 {plat::Field("Desc", &Tips::Desc), plat::Field("RefuseVoice", &Tips::RefuseVoice)},
                                 {plat::Method("Display", &Tips::Display)});

static plat::StateSection toastState("toast", [](plat::Scene& s) -> plat::json {
  plat::GameObject* o = s.FindWithTag("Tips");
  plat::json j{{"text", nullptr}, {"alpha", 0.0}, {"rect", nullptr}, {"shown", 0}, {"refusals", 0}};
  if (!o) return j;
  j["rect"] = plat::CanvasRect(s, o);
  if (auto* t = o->GetComponent<Tips>()) {
    j["shown"] = t->shown;
    j["refusals"] = t->refusals;
    if (t->Desc)
      if (auto* label = t->Desc->GetComponent<plat::Text>()) j["text"] = label->text();
  }
  if (auto* g = o->GetComponent<plat::CanvasGroup>()) j["alpha"] = g->alpha();
  return j;
});
