#include "platform/audio/AudioUrlPlayer.h"

#include <QHostAddress>

bool AudioUrlPlayer::isPlayableAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

#include "moc_AudioUrlPlayer.cpp"
