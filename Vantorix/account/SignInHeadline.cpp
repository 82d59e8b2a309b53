#include "account/SignInHeadline.h"

QString compactSignInHeadline(const std::optional<QString> &context)
{
    if (!context || context->isEmpty())
        return QStringLiteral("Sign in to dictate in any app.");
    if (context->contains(QLatin1String("chat"), Qt::CaseInsensitive))
        return QStringLiteral("Sign in to use chat.");
    return QStringLiteral("Sign in to keep dictating.");
}
