#include "meetings/core/CallRecordings.h"

#include "moc_CallRecordings.cpp"
