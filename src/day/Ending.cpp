// The ending texts are designer values on the ending view; the day end reads them.
#include "day/Ending.h"

#include "platform/Schema.h"

static plat::Registrar<Ending> reg(
    "Ending", {plat::Field("mode1Ending1", &Ending::mode1Ending1), plat::Field("mode1Ending2", &Ending::mode1Ending2),
               plat::Field("mode1Music1", &Ending::mode1Music1), plat::Field("mode1Music2", &Ending::mode1Music2),
               plat::Field("mode1Epilogue1", &Ending::mode1Epilogue1),
               plat::Field("mode1Epilogue2", &Ending::mode1Epilogue2), plat::Field("shown", &Ending::shown)});
