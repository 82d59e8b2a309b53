#include "floatingbar/NotchIslandModel.h"

#include "moc_NotchIslandModel.cpp"
