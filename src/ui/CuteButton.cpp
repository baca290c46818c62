// Pointer grow effect.
#include "ui/CuteButton.h"

#include "platform/Schema.h"

// Enlarges a control to 1.2 while the pointer is over it and sets it back to 1 afterwards; fixed
// sizes keep repeated enters from adding up.
void CuteButton::OnPointerEnter() { gameObject->SetLocalScale({1.2f, 1.2f, 1.2f}); }
void CuteButton::OnPointerExit() { gameObject->SetLocalScale({1.f, 1.f, 1.f}); }

static plat::Registrar<CuteButton> reg("CuteButton", {},
                                       {plat::Method("OnPointerEnter", &CuteButton::OnPointerEnter),
                                        plat::Method("OnPointerExit", &CuteButton::OnPointerExit)});
