#pragma once
#include "platform/desktop/Pasteboard.h"

class SimulatedDesktop;

// The clipboard of a SimulatedDesktop.
class MemoryPasteboard : public Pasteboard {
public:
    explicit MemoryPasteboard(SimulatedDesktop &desktop) : m_desktop(desktop) {}
    void writeTypedText(const QString &text, bool concealed = false) override;
    std::optional<QString> plainText() const override;
    quint64 changeCount() const override;
    QStringList formats() const override;
    QByteArray data(const QString &format) const override;
    std::optional<QByteArray> imagePng() const override;
    QList<QUrl> urls() const override;
    void write(const PasteboardContent &content) override;

private:
    SimulatedDesktop &m_desktop;
};
