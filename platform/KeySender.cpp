#include "platform/KeySender.h"

#include <atomic>

namespace {
std::atomic<KeySender *> &slot()
{
    static std::atomic<KeySender *> s{nullptr};
    return s;
}
} // namespace

KeySender &KeySender::shared()
{
    static UnavailableKeySender unavailable;
    KeySender *k = slot().load();
    return k ? *k : unavailable;
}

void KeySender::installShared(KeySender *sender) { slot().store(sender); }
