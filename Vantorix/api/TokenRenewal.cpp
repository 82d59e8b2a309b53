#include "api/TokenRenewal.h"

#include "moc_TokenRenewal.cpp"
