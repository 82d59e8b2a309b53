#include "screencontext/core/NormalizedHost.h"

#include <QUrl>

namespace {
QString hostOf(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    return url.host();
}
} // namespace

std::optional<QString> normalizedHost(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString host = hostOf(trimmed);
    if (host.isEmpty())
        host = hostOf("https://" + trimmed);
    if (host.isEmpty())
        return std::nullopt;
    host = host.toLower();
    if (!host.contains('.'))
        return std::nullopt;
    if (host.startsWith("www."))
        host = host.mid(4);
    return host;
}
