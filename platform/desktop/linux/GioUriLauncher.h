#pragma once
// Hands a link to the desktop's default handler for its scheme through GIO
// (the handlers the desktop entries register, "x-scheme-handler/tel" for a
// "tel:" link). GIO says whether a handler took the link, which xdg-open does
// not: with no handler the launch fails ("Operation not supported"). The
// lookup reads the desktop's files and may ask the session bus, so it runs on
// a worker; the answer comes back on the context's thread.

#include "platform/UriLauncher.h"

class GioUriLauncher : public UriLauncher {
public:
    void launch(const QUrl &url, QObject *context, Done done) override;
};
