#include "platform/ReaderBus.h"

#include "moc_ReaderBus.cpp"
