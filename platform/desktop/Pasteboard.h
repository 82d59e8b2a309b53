#pragma once
// The desktop's clipboard (the CLIPBOARD selection; PRIMARY, every mouse
// selection, is never read): what the program writes on its own account,
// and what any application copied, read by format.
//
// Implementations: memory/MemoryPasteboard (the simulated desktop) and
// linux/QtPasteboard (the application's QClipboard; main thread only).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// What one write puts on the clipboard; empty parts are left out.
struct PasteboardContent {
    std::optional<QString> text;
    QByteArray imagePng; // an image, as PNG bytes
    QList<QUrl> urls; // "text/uri-list"
    QMap<QString, QByteArray> data; // further formats by MIME type
};

class Pasteboard {
public:
    // The type that marks text this program put on the clipboard itself; its
    // value is "1".
    static constexpr const char *typedTextMarker = "com.marrowfen.typed-text";
    // The hint clipboard histories honour to keep a secret out of their list.
    static constexpr const char *concealedHint = "x-kde-passwordManagerHint";

    virtual ~Pasteboard() = default;
    // Clears the clipboard and writes the text with the marker; a concealed
    // text also carries the hint "secret".
    virtual void writeTypedText(const QString &text, bool concealed = false) = 0;
    // The clipboard's plain text, or none.
    virtual std::optional<QString> plainText() const = 0;

    // Rises by one with every change of the clipboard's owner or contents
    // (ours and other applications'); starts anywhere.
    virtual quint64 changeCount() const = 0;
    // Calls `changed` on the context's thread after each change that raises
    // the change count, for as long as the context lives, when the desktop
    // announces its clipboard's changes; answers false when it does not, and
    // then a reader has to poll changeCount().
    virtual bool notifyChanges(QObject *context, std::function<void()> changed)
    {
        Q_UNUSED(context);
        Q_UNUSED(changed);
        return false;
    }
    // The formats (MIME types and the owner's own target names) on offer.
    virtual QStringList formats() const = 0;
    // The bytes of one format; empty when it is not on offer.
    virtual QByteArray data(const QString &format) const = 0;
    // The image on offer, converted to PNG; none without one.
    virtual std::optional<QByteArray> imagePng() const = 0;
    // The URLs on offer ("text/uri-list", comment lines left out).
    virtual QList<QUrl> urls() const = 0;
    // Clears the clipboard and writes the content (one change).
    virtual void write(const PasteboardContent &content) = 0;
    // Clears the clipboard and writes plain text alone (no marker).
    void writeText(const QString &text) { write(PasteboardContent{text, {}, {}, {}}); }
};
