#include "platform/linux/XdgUrlOpener.h"

#include <QProcess>
#include <QStandardPaths>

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
