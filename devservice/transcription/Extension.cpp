// Mounts the transcription socket on every stand-in the executable starts, with
// real speech recognition of the received audio.
#include "devservice/transcription/TranscriptionSocket.h"

#include "devservice/DevService.h"

DEVSERVICE_EXTENSION(transcription, [](devservice::DevService &service) {
    auto *socket = devservice::TranscriptionSocketServer::install(service);
    socket->transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
});
