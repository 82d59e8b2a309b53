#include "platform/desktop/memory/MemoryPasteboard.h"

#include "platform/desktop/memory/SimulatedDesktop.h"

void MemoryPasteboard::writeTypedText(const QString &text, bool concealed)
{
    SimulatedDesktop::ClipboardWrite w;
    w.text = text;
    w.marker = true;
    w.concealed = concealed;
    w.ours = true;
    m_desktop.writeClipboard(w);
}

std::optional<QString> MemoryPasteboard::plainText() const
{
    return m_desktop.clipboardText();
}

quint64 MemoryPasteboard::changeCount() const
{
    return m_desktop.clipboardChangeCount();
}

QStringList MemoryPasteboard::formats() const
{
    if (m_desktop.clipboardChangeCount() == 0)
        return {};
    const SimulatedDesktop::ClipboardWrite w = m_desktop.clipboard();
    QStringList formats;
    if (w.hasText)
        formats << QStringLiteral("text/plain") << QStringLiteral("text/plain;charset=utf-8");
    if (!w.imagePng.isEmpty())
        formats << QStringLiteral("image/png");
    if (!w.urls.isEmpty())
        formats << QStringLiteral("text/uri-list");
    if (w.marker)
        formats << QString::fromLatin1(typedTextMarker);
    if (w.concealed)
        formats << QString::fromLatin1(concealedHint);
    for (auto it = w.data.cbegin(); it != w.data.cend(); ++it)
        if (!formats.contains(it.key()))
            formats << it.key();
    return formats;
}

QByteArray MemoryPasteboard::data(const QString &format) const
{
    const SimulatedDesktop::ClipboardWrite w = m_desktop.clipboard();
    if (w.data.contains(format))
        return w.data.value(format);
    if (w.hasText && format.startsWith(QLatin1String("text/plain")))
        return w.text.toUtf8();
    if (format == QLatin1String("image/png"))
        return w.imagePng;
    if (format == QLatin1String("text/uri-list")) {
        QByteArray list;
        for (const QUrl &url : w.urls)
            list += url.toEncoded() + "\r\n";
        return list;
    }
    if (w.marker && format == QLatin1String(typedTextMarker))
        return QByteArrayLiteral("1");
    if (w.concealed && format == QLatin1String(concealedHint))
        return QByteArrayLiteral("secret");
    return {};
}

std::optional<QByteArray> MemoryPasteboard::imagePng() const
{
    const QByteArray png = m_desktop.clipboard().imagePng;
    if (png.isEmpty())
        return std::nullopt;
    return png;
}

QList<QUrl> MemoryPasteboard::urls() const
{
    return m_desktop.clipboard().urls;
}

void MemoryPasteboard::write(const PasteboardContent &content)
{
    SimulatedDesktop::ClipboardWrite w;
    w.text = content.text.value_or(QString());
    w.hasText = content.text.has_value();
    w.imagePng = content.imagePng;
    w.urls = content.urls;
    w.data = content.data;
    w.marker = content.data.contains(QString::fromLatin1(typedTextMarker));
    w.concealed = content.data.contains(QString::fromLatin1(concealedHint));
    w.data.remove(QString::fromLatin1(typedTextMarker));
    w.data.remove(QString::fromLatin1(concealedHint));
    w.ours = true;
    m_desktop.writeClipboard(w);
}
