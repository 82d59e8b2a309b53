#include "platform/desktop/linux/GioUriLauncher.h"

#include "platform/linux/GioLibrary.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <gio/gio.h>

void GioUriLauncher::launch(const QUrl &url, QObject *context, Done done)
{
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start([uri, receiver, done = std::move(done)] {
        GError *error = nullptr;
        QString message;
        const bool loaded = giolibrary::loaded();
        if (!loaded)
            message = giolibrary::functions().error.isEmpty() ? gobjectlibrary::functions().error
                                                              : giolibrary::functions().error;
        const bool launched = loaded
            && giolibrary::functions().g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
        if (error) {
            message = QString::fromUtf8(error->message);
            g_error_free(error);
        }
        if (!receiver || !done)
            return;
        QMetaObject::invokeMethod(
            receiver.data(),
            [receiver, done, launched, message] {
                if (receiver)
                    done(launched, message);
            },
            Qt::QueuedConnection);
    });
}
