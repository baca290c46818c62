// Bobbing panels; each half reads the position afresh.
#include "ui/CutePanel.h"

#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Tween.h"

// Under reduced motion the halves keep their time but the way up goes nowhere, and the way down
// (at once) only brings back what an earlier way up raised: the panel rests where it belongs and
// bobs again when the setting is turned off.
void CutePanel::UpMove() {
  float y = gameObject->worldPosition().y;
  resting_ = plat::Settings::ReducedMotion();
  raised_ = resting_ ? 0.f : offect;
  // A rising half cut short by the setting ends at once; a resting one waits its second.
  move_ = plat::Anim::MoveWorldY(gameObject, y + raised_, 1.f)
              .Reduced(raised_ != 0 ? plat::Calm::Quick : plat::Calm::Keep)
              .Ambient()
              .OnComplete([this] { DownMove(); });
}

void CutePanel::DownMove() {
  float y = gameObject->worldPosition().y;
  move_ = plat::Anim::MoveWorldY(gameObject, y - raised_, 1.f).Reduced(plat::Calm::Quick).Ambient().OnComplete([this] {
    UpMove();
  });
}

// The setting turned off while the panel rests: it bobs again now, not when the rest is over.
void CutePanel::Update() {
  if (!resting_ || plat::Settings::ReducedMotion()) return;
  move_.Kill();
  UpMove();
}

static plat::Registrar<CutePanel> reg("CutePanel", {plat::Field("offect", &CutePanel::offect)},
                                      {plat::Method("UpMove", &CutePanel::UpMove),
                                       plat::Method("DownMove", &CutePanel::DownMove)});
