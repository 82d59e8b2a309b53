#include "Lectorine/engine/ReaderVoice.h"

#include "Lectorine/engine/MicrosoftVoices.h"

std::optional<ReaderVoice> ReaderVoice::named(const QString &name)
{
    if (!microsoftvoices::names().contains(name))
        return std::nullopt;
    return ReaderVoice(name);
}

std::optional<ReaderVoice> ReaderVoice::fromId(const QString &id)
{
    if (!id.startsWith(QLatin1String("ms:")))
        return std::nullopt;
    return named(id.mid(3));
}

QString ReaderVoice::id() const
{
    return QStringLiteral("ms:") + m_name;
}

QString ReaderVoice::language() const
{
    return m_name.left(2);
}

QString ReaderVoice::locale() const
{
    return microsoftvoices::locale(m_name);
}

QString ReaderVoice::title() const
{
    return microsoftvoices::title(m_name);
}
