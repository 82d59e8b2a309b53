// Starts the OpenRouter stand-in beside every stand-in service the executable starts.
#include "devservice/openrouter/OpenRouterStandIn.h"

#include "devservice/DevService.h"

DEVSERVICE_EXTENSION(openrouter,
                     [](devservice::DevService &service) { devservice::OpenRouterStandIn::install(service); });
