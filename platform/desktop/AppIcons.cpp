#include "platform/desktop/AppIcons.h"
#include "platform/RegularFile.h"

#include <QFile>

namespace appicons {
namespace {
QString appIconPath(const QString &name)
{
    return QStringLiteral(":/vantorix/icons/%1.svg").arg(name);
}
} // namespace

QStringList names()
{
    return {QLatin1String(kApplication), QLatin1String(kCopy),  QLatin1String(kCopied),  QLatin1String(kQuit),
            QLatin1String(kWarning),     QLatin1String(kStop),  QLatin1String(kRefresh), QLatin1String(kUpdate),
            QLatin1String(kGlobe),       QLatin1String(kWindow)};
}

QIcon icon(const QString &name)
{
    if (!QFile::exists(appIconPath(name)))
        return {};
    return QIcon(appIconPath(name));
}

QImage applicationImage(int size)
{
    return icon(QLatin1String(kApplication)).pixmap(size, size).toImage();
}

QByteArray svg(const QString &name)
{
    return regularfile::read(appIconPath(name), 1 << 20).bytes.value_or(QByteArray());
}

} // namespace appicons
