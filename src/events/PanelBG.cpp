// The background catcher behind the panels.
#include "events/PanelBG.h"

#include "events/ChoiceController.h"
#include "platform/Schema.h"

// Leaves the open event by scaling both panels, then the catcher itself, to zero; a panel that is
// not wired is skipped, and the cards are redrawn before the catcher goes.
void PanelBG::Click() {
  if (FinishPanel) FinishPanel->SetScale(0);
  if (ChoicePanel) ChoicePanel->SetScale(0);
  RefreshCards(Events);
  gameObject->SetScale(0);
}

static plat::Registrar<PanelBG> reg("PanelBG",
                                    {plat::Field("ChoicePanel", &PanelBG::ChoicePanel),
                                     plat::Field("FinishPanel", &PanelBG::FinishPanel),
                                     plat::Field("Events", &PanelBG::Events)},
                                    {plat::Method("Click", &PanelBG::Click)});
