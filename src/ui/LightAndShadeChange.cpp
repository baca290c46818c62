// Pulsing text.
#include "ui/LightAndShadeChange.h"

#include "platform/Schema.h"
#include "platform/Tween.h"

void LightAndShadeChange::Start() {
  text = GetComponent<plat::Text>();
  dispear();
}

void LightAndShadeChange::dispear() {
  if (text) plat::Anim::FadeText(text, 0.f, 1.f).OnComplete([this] { display(); });
}

void LightAndShadeChange::display() {
  if (text) plat::Anim::FadeText(text, 1.f, 1.f).OnComplete([this] { dispear(); });
}

static plat::Registrar<LightAndShadeChange> reg("LightAndShadeChange", {},
                                                {plat::Method("display", &LightAndShadeChange::display),
                                                 plat::Method("dispear", &LightAndShadeChange::dispear)});
