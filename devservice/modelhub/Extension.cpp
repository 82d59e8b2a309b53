// Mounts the model hub stand-in on the web port of every stand-in service the executable starts.
#include "devservice/modelhub/ModelHubStandIn.h"

#include "devservice/DevService.h"

DEVSERVICE_EXTENSION(modelhub, [](devservice::DevService &service) { devservice::ModelHubStandIn::install(service); });
