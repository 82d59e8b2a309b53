#include "FakeCallRecordings.h"

#include "moc_FakeCallRecordings.cpp"
