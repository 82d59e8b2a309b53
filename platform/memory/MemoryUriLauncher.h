#pragma once
// Records every link it is asked to launch and answers with `succeeds`
// (later, on the context's thread, as the real one does).

#include "platform/UriLauncher.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

class MemoryUriLauncher : public UriLauncher {
public:
    void launch(const QUrl &url, QObject *context, Done done) override
    {
        launched.append(url);
        if (!context || !done)
            return;
        const bool ok = succeeds;
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done), ok] { done(ok, ok ? QString() : QStringLiteral("Operation not supported")); },
            Qt::QueuedConnection);
    }
    QList<QUrl> launched;
    bool succeeds = true;
};
