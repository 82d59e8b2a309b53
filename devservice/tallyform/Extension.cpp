// Starts the classification stand-in beside every stand-in service the executable starts.
#include "devservice/tallyform/TallyformStandIn.h"

#include "devservice/DevService.h"

DEVSERVICE_EXTENSION(tallyform,
                     [](devservice::DevService &service) { devservice::TallyformStandIn::install(service); });
