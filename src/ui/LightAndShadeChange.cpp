// Pulsing text.
#include "ui/LightAndShadeChange.h"

#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Tween.h"

void LightAndShadeChange::Start() {
  text = GetComponent<plat::Text>();
  dispear();
}

// Under reduced motion the label stops pulsing and stays lit; the loop goes on, so the pulse
// comes back when the setting is turned off.
void LightAndShadeChange::dispear() {
  calm_ = plat::Settings::ReducedMotion();
  if (text)
    fade_ = plat::Anim::FadeText(text, calm_ ? 1.f : 0.f, 1.f).Reduced(plat::Calm::Quick).Ambient().OnComplete([this] {
      display();
    });
}

void LightAndShadeChange::display() {
  if (text)
    fade_ = plat::Anim::FadeText(text, 1.f, 1.f).Reduced(plat::Calm::Quick).Ambient().OnComplete([this] { dispear(); });
}

// The setting turned off while the label stays lit: it pulses again now.
void LightAndShadeChange::Update() {
  if (!calm_ || plat::Settings::ReducedMotion()) return;
  fade_.Kill();
  dispear();
}

static plat::Registrar<LightAndShadeChange> reg("LightAndShadeChange", {},
                                                {plat::Method("display", &LightAndShadeChange::display),
                                                 plat::Method("dispear", &LightAndShadeChange::dispear)});
