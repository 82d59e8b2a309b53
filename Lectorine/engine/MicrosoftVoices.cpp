#include "Lectorine/engine/MicrosoftVoices.h"

#include <QHash>

namespace microsoftvoices {

const QStringList &names()
{
    static const QStringList list{
        QStringLiteral("el-GR-NestorasNeural"), QStringLiteral("el-GR-AthinaNeural"),
        QStringLiteral("en-US-AvaNeural"),      QStringLiteral("en-US-AndrewNeural"),
        QStringLiteral("en-US-EmmaNeural"),     QStringLiteral("en-US-BrianNeural"),
        QStringLiteral("en-GB-SoniaNeural"),    QStringLiteral("en-GB-RyanNeural"),
        QStringLiteral("es-ES-ElviraNeural"),   QStringLiteral("es-ES-AlvaroNeural"),
        QStringLiteral("fr-FR-DeniseNeural"),   QStringLiteral("fr-FR-HenriNeural"),
        QStringLiteral("de-DE-KatjaNeural"),    QStringLiteral("de-DE-ConradNeural"),
        QStringLiteral("it-IT-ElsaNeural"),     QStringLiteral("it-IT-DiegoNeural"),
    };
    return list;
}

namespace {

QStringList voiceNameParts(const QString &name)
{
    return name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

} // namespace

QString person(const QString &name)
{
    static const QHash<QString, QString> persons{
        {QStringLiteral("el-GR-NestorasNeural"), QStringLiteral("Νέστορας")},
        {QStringLiteral("el-GR-AthinaNeural"), QStringLiteral("Αθηνά")},
    };
    if (const auto it = persons.find(name); it != persons.end())
        return *it;
    const QStringList parts = voiceNameParts(name);
    if (parts.isEmpty())
        return name;
    QString last = parts.last();
    return last.remove(QStringLiteral("Neural"));
}

QString locale(const QString &name)
{
    return voiceNameParts(name).mid(0, 2).join(QLatin1Char('-'));
}

QString title(const QString &name)
{
    static const QHash<QString, QString> languages{
        {QStringLiteral("el-GR"), QStringLiteral("Greek")},
        {QStringLiteral("en-US"), QStringLiteral("English (US)")},
        {QStringLiteral("en-GB"), QStringLiteral("English (UK)")},
        {QStringLiteral("es-ES"), QStringLiteral("Spanish")},
        {QStringLiteral("fr-FR"), QStringLiteral("French")},
        {QStringLiteral("de-DE"), QStringLiteral("German")},
        {QStringLiteral("it-IT"), QStringLiteral("Italian")},
    };
    const QString loc = locale(name);
    return person(name) + QStringLiteral(" · ") + languages.value(loc, loc);
}

std::optional<QString> firstVoice(const QString &language)
{
    for (const QString &name : names())
        if (name.left(2) == language)
            return name;
    return std::nullopt;
}

QList<ReaderVoice> voices(const QString &language)
{
    QList<ReaderVoice> out;
    for (const QString &name : names())
        if (name.left(2) == language)
            out.append(*ReaderVoice::named(name));
    return out;
}

QString sample(const QString &language)
{
    if (language == QLatin1String("el"))
        return QStringLiteral("Γεια σας. Έτσι ακούγεται αυτή η φωνή όταν σας διαβάζει.");
    if (language == QLatin1String("es"))
        return QStringLiteral("Hola. Así suena esta voz cuando te lee.");
    if (language == QLatin1String("fr"))
        return QStringLiteral("Bonjour. Voici comment cette voix vous fait la lecture.");
    if (language == QLatin1String("de"))
        return QStringLiteral("Hallo. So klingt diese Stimme, wenn sie Ihnen vorliest.");
    if (language == QLatin1String("it"))
        return QStringLiteral("Ciao. Ecco come suona questa voce quando ti legge.");
    return QStringLiteral("Hello. This is how this voice sounds when it reads to you.");
}

} // namespace microsoftvoices
