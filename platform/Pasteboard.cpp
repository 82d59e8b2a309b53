#include "platform/Pasteboard.h"

#include <atomic>

namespace {
// Without a desktop clipboard the text is kept here, so nothing is lost.
class ProcessPasteboard : public Pasteboard {
public:
    void writeTypedText(const QString &text, bool) override { m_text = text; }
    std::optional<QString> plainText() const override { return m_text; }

private:
    std::optional<QString> m_text;
};

std::atomic<Pasteboard *> &slot()
{
    static std::atomic<Pasteboard *> s{nullptr};
    return s;
}
} // namespace

Pasteboard &Pasteboard::shared()
{
    static ProcessPasteboard fallback;
    Pasteboard *p = slot().load();
    return p ? *p : fallback;
}

void Pasteboard::installShared(Pasteboard *pasteboard) { slot().store(pasteboard); }
