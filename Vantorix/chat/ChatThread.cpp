#include "chat/ChatThread.h"

#include "moc_ChatThread.cpp"
