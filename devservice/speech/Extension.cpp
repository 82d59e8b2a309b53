// Starts the cloud voice's stand-in beside every stand-in service the executable starts.
#include "devservice/speech/SpeechStandIn.h"

#include "devservice/DevService.h"

DEVSERVICE_EXTENSION(speech, [](devservice::DevService &service) { devservice::SpeechStandIn::install(service); });
