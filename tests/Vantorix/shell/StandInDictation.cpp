#include "StandInDictation.h"

#include "moc_StandInDictation.cpp"
