#include "platform/desktop/linux/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// The clipboard needs the GUI application object (a console run has none).
QClipboard *desktopClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
} // namespace

void QtPasteboard::writeTypedText(const QString &text, bool concealed)
{
    QClipboard *clipboard = desktopClipboard();
    if (!clipboard) {
        m_fallback = text;
        return;
    }
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(typedTextMarker), QByteArrayLiteral("1"));
    if (concealed)
        data->setData(QString::fromLatin1(concealedHint), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

std::optional<QString> QtPasteboard::plainText() const
{
    QClipboard *clipboard = desktopClipboard();
    if (!clipboard)
        return m_fallback;
    const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}
