// Bobbing panels; each half reads the position afresh.
#include "ui/CutePanel.h"

#include "platform/Schema.h"
#include "platform/Tween.h"

void CutePanel::UpMove() {
  float y = gameObject->worldPosition().y;
  plat::Anim::MoveWorldY(gameObject, y + offect, 1.f).OnComplete([this] { DownMove(); });
}

void CutePanel::DownMove() {
  float y = gameObject->worldPosition().y;
  plat::Anim::MoveWorldY(gameObject, y - offect, 1.f).OnComplete([this] { UpMove(); });
}

static plat::Registrar<CutePanel> reg("CutePanel", {plat::Field("offect", &CutePanel::offect)},
                                      {plat::Method("UpMove", &CutePanel::UpMove),
                                       plat::Method("DownMove", &CutePanel::DownMove)});
