#include "floatingbar/FloatingBarFocusCoordinator.h"

#include "moc_FloatingBarFocusCoordinator.cpp"
