#pragma once
// Opens an address with xdg-open (xdg-utils), started detached.

#include "platform/UrlOpener.h"

#include <QString>

class XdgUrlOpener : public UrlOpener {
public:
    // program: the opener to run (tests point it at a stand-in script).
    explicit XdgUrlOpener(QString program = QStringLiteral("xdg-open"));
    bool open(const QUrl &url) override;

private:
    QString m_program;
};
