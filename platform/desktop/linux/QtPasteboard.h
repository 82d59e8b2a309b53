#pragma once
#include "platform/desktop/Pasteboard.h"

// The desktop clipboard through the application's QClipboard. Main thread
// only. Without a GUI application object the text is kept in the process.
class QtPasteboard : public Pasteboard {
public:
    void writeTypedText(const QString &text, bool concealed = false) override;
    std::optional<QString> plainText() const override;

private:
    std::optional<QString> m_fallback;
};
