// The fence component: a named marker beside the fence's Facility, with no behaviour of its own.
#include "facilities/Fence.h"

#include "platform/Schema.h"

static plat::Registrar<Fence> reg("Fence", {}, {});
