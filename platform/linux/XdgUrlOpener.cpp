#include "platform/linux/XdgUrlOpener.h"

#include "platform/linux/GioLibrary.h"

#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>

#include <gio/gio.h>

XdgUrlOpener::XdgUrlOpener(QString program) : m_program(std::move(program)) {}

bool XdgUrlOpener::open(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString program = QStandardPaths::findExecutable(m_program).isEmpty() && !m_program.contains('/') ? QString()
                                                                                                            : m_program;
    if (program.isEmpty())
        return false;
    // One argument, never through a shell.
    return QProcess::startDetached(program, {url.toString(QUrl::FullyEncoded)});
}

void XdgUrlOpener::openAndTell(const QUrl &url, QObject *context, Told told)
{
    if (!url.isValid() || url.scheme().isEmpty()) {
        UrlOpener::openAndTell(url, context, std::move(told));
        return;
    }
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    QPointer<QObject> receiver(context);
    // The lookup reads the desktop's files and may ask the session bus: on a
    // worker, the answer back on the context's thread.
    QThreadPool::globalInstance()->start([uri, receiver, told = std::move(told)] {
        GError *error = nullptr;
        const bool launched = giolibrary::loaded()
            && giolibrary::functions().g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
        if (error)
            g_error_free(error);
        if (!receiver || !told)
            return;
        QMetaObject::invokeMethod(
            receiver.data(),
            [receiver, told, launched] {
                if (receiver)
                    told(launched);
            },
            Qt::QueuedConnection);
    });
}
