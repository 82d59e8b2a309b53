#pragma once
// Without a desktop clipboard the content is kept in this process, so nothing
// is lost.

#include "platform/desktop/Pasteboard.h"

class ProcessPasteboard : public Pasteboard {
public:
    void writeTypedText(const QString &text, bool concealed = false) override;
    std::optional<QString> plainText() const override { return m_content.text; }
    quint64 changeCount() const override { return m_changes; }
    QStringList formats() const override;
    QByteArray data(const QString &format) const override { return m_content.data.value(format); }
    std::optional<QByteArray> imagePng() const override;
    QList<QUrl> urls() const override { return m_content.urls; }
    void write(const PasteboardContent &content) override;

private:
    PasteboardContent m_content;
    quint64 m_changes = 0;
};
