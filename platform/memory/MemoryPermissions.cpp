#include "platform/memory/MemoryPermissions.h"

#include "moc_MemoryPermissions.cpp"
