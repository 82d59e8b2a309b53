#include "voicecommands/BridgeError.h"

BridgeError::BridgeError(Kind kind, QString description, int status)
    : m_kind(kind), m_description(std::move(description)), m_status(status), m_what(m_description.toUtf8())
{}

BridgeError BridgeError::projectMissing(const QString &folder)
{
    return BridgeError(Kind::projectMissing, QStringLiteral("Orvel-BrowserUse not found at ") + folder);
}

BridgeError BridgeError::startTimeout(const QString &logTail)
{
    return BridgeError(Kind::startTimeout, QStringLiteral("Orvel voice bridge did not start: ") + logTail.right(300));
}

BridgeError BridgeError::portTaken(quint16 port)
{
    return BridgeError(Kind::startTimeout,
                       QStringLiteral("Orvel voice bridge did not start: port %1 is in use by "
                                      "another program")
                           .arg(port));
}

BridgeError BridgeError::http(int status, const QString &message)
{
    return BridgeError(Kind::http, QStringLiteral("Orvel bridge HTTP %1: ").arg(status) + message.left(200), status);
}

BridgeError BridgeError::uvMissing()
{
    return BridgeError(Kind::uvMissing, QStringLiteral("uv is not installed (needed to run Orvel Ultrafast)"));
}

BridgeError BridgeError::busy()
{
    return BridgeError(Kind::busy, QStringLiteral("A browser run is already in progress"));
}

BridgeError BridgeError::launchFailed(const QString &reason)
{
    return BridgeError(Kind::launchFailed, QStringLiteral("Orvel voice bridge could not be launched: ") + reason);
}
