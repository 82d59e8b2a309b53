#include "voicecommands/OrvelRouterError.h"

#include <QStringDecoder>

OrvelRouterError OrvelRouterError::http(int status, const QByteArray &body)
{
    OrvelRouterError e(Kind::http);
    e.m_status = status;
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(body);
    e.m_body = decode.hasError() ? QString() : text;
    return e;
}

OrvelRouterError OrvelRouterError::invalidResponse(const QString &message)
{
    OrvelRouterError e(Kind::invalidResponse);
    e.m_message = message;
    return e;
}

OrvelRouterError OrvelRouterError::missingAPIKey()
{
    return OrvelRouterError(Kind::missingAPIKey);
}

QString OrvelRouterError::description() const
{
    switch (m_kind) {
    case Kind::http:
        return QStringLiteral("Tallyform returned HTTP %1: %2").arg(m_status).arg(m_body.left(200));
    case Kind::invalidResponse:
        return QStringLiteral("Invalid Tallyform response: ") + m_message;
    case Kind::missingAPIKey:
        return QStringLiteral("No Tallyform API key configured");
    }
    return {};
}

const char *OrvelRouterError::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}
