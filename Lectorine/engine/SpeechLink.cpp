#include "Lectorine/engine/SpeechLink.h"

#include "moc_SpeechLink.cpp"
