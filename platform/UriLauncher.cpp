#include "platform/UriLauncher.h"

#include <QMetaObject>
#include <QObject>

void UnavailableUriLauncher::launch(const QUrl &, QObject *context, Done done)
{
    if (!context || !done)
        return;
    QMetaObject::invokeMethod(
        context, [done = std::move(done)] { done(false, QStringLiteral("No handler for this link is available")); },
        Qt::QueuedConnection);
}
