#include "platform/audio/memory/MemoryAudioUrlPlayer.h"

#include "moc_MemoryAudioUrlPlayer.cpp"
