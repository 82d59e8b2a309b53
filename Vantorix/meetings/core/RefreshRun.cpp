#include "meetings/core/RefreshRun.h"

#include "moc_RefreshRun.cpp"
