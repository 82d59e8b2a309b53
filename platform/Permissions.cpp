#include "platform/Permissions.h"

#include "moc_Permissions.cpp"
