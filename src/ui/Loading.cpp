// Declaration of the Loading marker.
#include "ui/Loading.h"

#include "platform/Schema.h"
static plat::Registrar<Loading> reg("Loading", {});
