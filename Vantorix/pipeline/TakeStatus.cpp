#include "pipeline/TakeStatus.h"

#include "moc_TakeStatus.cpp"
