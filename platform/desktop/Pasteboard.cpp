#include "platform/desktop/Pasteboard.h"

#include "platform/InstalledInstance.h"

namespace {
// Without a desktop clipboard the content is kept here, so nothing is lost.
class ProcessPasteboard : public Pasteboard {
public:
    void writeTypedText(const QString &text, bool) override
    {
        PasteboardContent content;
        content.text = text;
        content.data.insert(QString::fromLatin1(typedTextMarker), QByteArrayLiteral("1"));
        write(content);
    }
    std::optional<QString> plainText() const override { return m_content.text; }
    quint64 changeCount() const override { return m_changes; }
    QStringList formats() const override
    {
        QStringList formats = m_content.data.keys();
        if (m_content.text)
            formats << QStringLiteral("text/plain");
        return formats;
    }
    QByteArray data(const QString &format) const override { return m_content.data.value(format); }
    std::optional<QByteArray> imagePng() const override
    {
        if (m_content.imagePng.isEmpty())
            return std::nullopt;
        return m_content.imagePng;
    }
    QList<QUrl> urls() const override { return m_content.urls; }
    void write(const PasteboardContent &content) override
    {
        m_content = content;
        ++m_changes;
    }

private:
    PasteboardContent m_content;
    quint64 m_changes = 0;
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
