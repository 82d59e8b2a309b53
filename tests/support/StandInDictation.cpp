#include "support/StandInDictation.h"

#include "moc_StandInDictation.cpp"
