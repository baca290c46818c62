// Declaration of the DailyEvent marker.
#include "ui/DailyEvent.h"

#include "platform/Schema.h"
static plat::Registrar<DailyEvent> reg("DailyEvent", {});
