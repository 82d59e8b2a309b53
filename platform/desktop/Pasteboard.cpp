#include "platform/desktop/Pasteboard.h"

#include "platform/InstalledInstance.h"

namespace {
// Without a desktop clipboard the text is kept here, so nothing is lost.
class ProcessPasteboard : public Pasteboard {
public:
    void writeTypedText(const QString &text, bool) override { m_text = text; }
    std::optional<QString> plainText() const override { return m_text; }

private:
    std::optional<QString> m_text;
};

} // namespace

Pasteboard &Pasteboard::shared()
{
    static ProcessPasteboard fallback;
    Pasteboard *p = installedInstance<Pasteboard>().load();
    return p ? *p : fallback;
}

void Pasteboard::installShared(Pasteboard *pasteboard)
{
    installedInstance<Pasteboard>().store(pasteboard);
}
