// The back key polled every frame: it means "back", whatever view is showing.
#include "ui/BackKey.h"

#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "ui/Back.h"

void BackKey::Update() {
  if (plat::Input::GetKeyDown("Escape")) Press();
}

void BackKey::Press() {
  if (Back* b = TopmostBack(*gameObject->scene())) b->GoBack();
}

static plat::Registrar<BackKey> reg("BackKey", {}, {plat::Method("Press", &BackKey::Press)});
