#include "platform/audio/ClipPlayer.h"

#include "moc_ClipPlayer.cpp"
