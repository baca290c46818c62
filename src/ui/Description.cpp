// Description popups.
#include "ui/Description.h"

#include "platform/Schema.h"
#include "platform/Tween.h"

// Shows a popup according to its mode and shrinks it away on request; modes other than 1 and 2 do
// nothing.
void Description::Display() {
  if (!Desc) return;
  if (displayMode == 1) {
    plat::Anim::Scale(Desc, 1.f, 0.3f).Reduced(plat::Calm::Quick);
  } else if (displayMode == 2) {
    Desc->SetScale(1.f);
    // The callback holds the popup itself, so a later change of Desc cannot redirect the closing.
    plat::GameObject* d = Desc;
    // A scale to the same value works as a 1.5 s hold.
    plat::Anim::Scale(Desc, 1.f, 1.5f).OnComplete([d] { d->SetScale(0.f); });
  }
}

void Description::Disapear() {
  if (Desc) plat::Anim::Scale(Desc, 0.f, 0.3f).Reduced(plat::Calm::Quick);
}

static plat::Registrar<Description> reg(
    "Description", {plat::Field("Desc", &Description::Desc), plat::Field("displayMode", &Description::displayMode)},
    {plat::Method("Display", &Description::Display), plat::Method("Disapear", &Description::Disapear)});
