#include "platform/desktop/ProcessPasteboard.h"

void ProcessPasteboard::writeTypedText(const QString &text, bool)
{
    PasteboardContent content;
    content.text = text;
    content.data.insert(QString::fromLatin1(typedTextMarker), QByteArrayLiteral("1"));
    write(content);
}

QStringList ProcessPasteboard::formats() const
{
    QStringList formats = m_content.data.keys();
    if (m_content.text)
        formats << QStringLiteral("text/plain");
    return formats;
}

std::optional<QByteArray> ProcessPasteboard::imagePng() const
{
    if (m_content.imagePng.isEmpty())
        return std::nullopt;
    return m_content.imagePng;
}

void ProcessPasteboard::write(const PasteboardContent &content)
{
    m_content = content;
    ++m_changes;
}
