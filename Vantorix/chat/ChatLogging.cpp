#include "chat/ChatLogging.h"

Q_LOGGING_CATEGORY(lcChat, "vantorix.chat")
