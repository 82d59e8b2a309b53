#include "platform/desktop/KeySender.h"

#include "platform/InstalledInstance.h"

KeySender &KeySender::shared()
{
    static UnavailableKeySender unavailable;
    KeySender *k = installedInstance<KeySender>().load();
    return k ? *k : unavailable;
}

void KeySender::installShared(KeySender *sender)
{
    installedInstance<KeySender>().store(sender);
}
