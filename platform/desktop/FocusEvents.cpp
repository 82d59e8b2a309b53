#include "platform/desktop/FocusEvents.h"

#include "moc_FocusEvents.cpp"
