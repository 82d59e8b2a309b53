#pragma once
#include "platform/desktop/Pasteboard.h"

#include <QObject>
#include <memory>

// The desktop clipboard through the application's QClipboard. Main thread
// only. Without a GUI application object the content is kept in the process.
// The change count is ours: it rises with each change the clipboard reports
// for the CLIPBOARD selection, counted from the first use.
class QtPasteboard : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;
    void writeTypedText(const QString &text, bool concealed = false) override;
    std::optional<QString> plainText() const override;
    quint64 changeCount() const override;
    // Follows the clipboard's own signal (XFixes selection notices on X11).
    bool notifyChanges(QObject *context, std::function<void()> changed) override;
    QStringList formats() const override;
    QByteArray data(const QString &format) const override;
    std::optional<QByteArray> imagePng() const override;
    QList<QUrl> urls() const override;
    void write(const PasteboardContent &content) override;

private:
    void follow() const;

    std::optional<QString> m_fallback;
    PasteboardContent m_fallbackContent;
    mutable quint64 m_changes = 0;
    mutable std::unique_ptr<QObject> m_watch; // the connection to the clipboard's signal
};
