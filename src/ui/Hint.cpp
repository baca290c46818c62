// Telling what a sign means.
#include "ui/Hint.h"

#include "platform/Scene.h"
#include "platform/Schema.h"
#include "present/Tips.h"

// Shows this object's text as a toast on a tap, looking the toast up by tag at the start and again
// on a tap while it is unset.
void Hint::Start() {
  if (!Tips) Tips = gameObject->scene()->FindWithTag("Tips");
}

void Hint::OnTap() {
  if (!Tips) Start();
  if (!text.empty()) ShowTip(Tips, text);
}

static plat::Registrar<Hint> reg("Hint", {plat::Field("text", &Hint::text), plat::Field("Tips", &Hint::Tips)},
                                 {plat::Method("OnTap", &Hint::OnTap)});
