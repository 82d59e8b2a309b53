#include "platform/memory/MemoryReaderBus.h"

#include "moc_MemoryReaderBus.cpp"
