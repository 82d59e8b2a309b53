#include "ContactsRig.h"

#include "moc_ContactsRig.cpp"
