#include "platform/desktop/linux/QtPasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace {
// The clipboard needs the GUI application object (a console run has none).
QClipboard *desktopClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

const QMimeData *clipboardData()
{
    QClipboard *clipboard = desktopClipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}
} // namespace

QtPasteboard::QtPasteboard() = default;
QtPasteboard::~QtPasteboard() = default;

void QtPasteboard::follow() const
{
    if (m_watch)
        return;
    QClipboard *clipboard = desktopClipboard();
    if (!clipboard)
        return;
    m_watch = std::make_unique<QObject>();
    QObject::connect(clipboard, &QClipboard::changed, m_watch.get(), [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_changes;
    });
}

void QtPasteboard::writeTypedText(const QString &text, bool concealed)
{
    PasteboardContent content;
    content.text = text;
    content.data.insert(QString::fromLatin1(typedTextMarker), QByteArrayLiteral("1"));
    if (concealed)
        content.data.insert(QString::fromLatin1(concealedHint), QByteArrayLiteral("secret"));
    write(content);
}

std::optional<QString> QtPasteboard::plainText() const
{
    if (!desktopClipboard())
        return m_fallback;
    const QMimeData *data = clipboardData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

quint64 QtPasteboard::changeCount() const
{
    follow();
    return m_changes;
}

bool QtPasteboard::notifyChanges(QObject *context, std::function<void()> changed)
{
    // The count's own connection is made first, so it has risen when
    // `changed` runs.
    follow();
    QClipboard *clipboard = desktopClipboard();
    if (!clipboard || !context || !changed)
        return false;
    QObject::connect(clipboard, &QClipboard::changed, context, [changed = std::move(changed)](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            changed();
    });
    return true;
}

QStringList QtPasteboard::formats() const
{
    follow();
    if (!desktopClipboard())
        return m_fallbackContent.data.keys();
    const QMimeData *data = clipboardData();
    return data ? data->formats() : QStringList();
}

QByteArray QtPasteboard::data(const QString &format) const
{
    if (!desktopClipboard())
        return m_fallbackContent.data.value(format);
    const QMimeData *data = clipboardData();
    return data ? data->data(format) : QByteArray();
}

std::optional<QByteArray> QtPasteboard::imagePng() const
{
    const QMimeData *data = clipboardData();
    if (!data || !data->hasImage())
        return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

QList<QUrl> QtPasteboard::urls() const
{
    const QMimeData *data = clipboardData();
    return data && data->hasUrls() ? data->urls() : QList<QUrl>();
}

void QtPasteboard::write(const PasteboardContent &content)
{
    follow();
    QClipboard *clipboard = desktopClipboard();
    if (!clipboard) {
        m_fallback = content.text;
        m_fallbackContent = content;
        ++m_changes;
        return;
    }
    auto *data = new QMimeData;
    if (content.text)
        data->setText(*content.text);
    if (!content.imagePng.isEmpty())
        data->setImageData(QImage::fromData(content.imagePng, "PNG"));
    if (!content.urls.isEmpty())
        data->setUrls(content.urls);
    for (auto it = content.data.cbegin(); it != content.data.cend(); ++it)
        data->setData(it.key(), it.value());
    clipboard->setMimeData(data, QClipboard::Clipboard);
}
