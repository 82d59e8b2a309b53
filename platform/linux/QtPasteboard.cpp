#include "linux/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void QtPasteboard::writeTypedText(const QString &text, bool concealed)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(typedTextMarker), QByteArrayLiteral("1"));
    if (concealed)
        data->setData(QString::fromLatin1(concealedHint), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

std::optional<QString> QtPasteboard::plainText() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}
