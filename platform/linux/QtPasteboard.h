#pragma once
#include "Pasteboard.h"

// The desktop clipboard through the application's QClipboard. Main thread
// only; needs the application object.
class QtPasteboard : public Pasteboard {
public:
    void writeTypedText(const QString &text, bool concealed = false) override;
    std::optional<QString> plainText() const override;
};
