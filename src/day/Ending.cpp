// The ending texts are designer values on the ending view; the day end reads them.
#include "day/Ending.h"

#include "platform/Schema.h"

static plat::Registrar<Ending> reg("Ending", {plat::Field("mode1Ending1", &Ending::mode1Ending1),
                                              plat::Field("mode1Ending2", &Ending::mode1Ending2)});
