// Mounts the agent stream and the workflows' answer route on every stand-in the executable starts.
#include "devservice/agent/AgentStandIn.h"

#include "devservice/DevService.h"

DEVSERVICE_EXTENSION(agent, [](devservice::DevService &service) { devservice::AgentStandIn::install(service); });
