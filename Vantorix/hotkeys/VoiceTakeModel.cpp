#include "hotkeys/VoiceTakeModel.h"

#include "moc_VoiceTakeModel.cpp"
