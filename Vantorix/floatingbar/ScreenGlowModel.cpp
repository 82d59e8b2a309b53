#include "floatingbar/ScreenGlowModel.h"

#include "moc_ScreenGlowModel.cpp"
