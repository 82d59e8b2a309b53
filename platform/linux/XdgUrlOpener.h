#pragma once
// Opens an address with xdg-open (xdg-utils), started detached; told
// openings go through GIO, which answers whether a handler took it.

#include "platform/UrlOpener.h"

#include <QString>

class XdgUrlOpener : public UrlOpener {
public:
    // program: the opener to run (tests point it at a stand-in script).
    explicit XdgUrlOpener(QString program = QStringLiteral("xdg-open"));
    bool open(const QUrl &url) override;
    // Through the desktop's default handler for the address (GIO), which
    // says whether one took it: with none, or a browser that cannot be
    // started, the answer is false.
    void openAndTell(const QUrl &url, QObject *context, Told told) override;

private:
    QString m_program;
};
