#include "localmodels/AudioFilePlayer.h"

#include "moc_AudioFilePlayer.cpp"
