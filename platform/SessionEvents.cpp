#include "platform/SessionEvents.h"

#include "moc_SessionEvents.cpp"
