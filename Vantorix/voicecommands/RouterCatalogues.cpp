#include "voicecommands/RouterCatalogues.h"

#include "voicecommands/CommandPrefilter.h"

#include "platform/SecretStore.h"

#include <QFile>

namespace routercatalogues {

AppCatalogue scan(SystemControl &system)
{
    AppCatalogue catalogue;
    const QList<DesktopEntryApplication> installed = system.installedApplications();
    for (const RunningApplication &app : system.runningApplications()) {
        if (app.name.isEmpty())
            continue;
        QString entry;
        // A running application's entry: the one whose file is named after its desktop id.
        if (!app.desktopId.isEmpty())
            for (const DesktopEntryApplication &e : installed)
                if (e.entryFile.endsWith(QLatin1Char('/') + app.desktopId + QStringLiteral(".desktop"),
                                         Qt::CaseInsensitive)) {
                    entry = e.entryFile;
                    break;
                }
        catalogue.entries.insert(app.name, entry);
        catalogue.running.insert(app.name);
        catalogue.runningApplications << app;
    }
    for (const DesktopEntryApplication &e : installed) {
        if (catalogue.entries.size() >= kMaxApplications)
            break;
        if (e.name.isEmpty() || catalogue.entries.contains(e.name))
            continue;
        catalogue.entries.insert(e.name, e.entryFile);
    }
    return catalogue;
}

const QStringList &commonApplications()
{
    static const QStringList names = {
        QStringLiteral("Google Chrome"), QStringLiteral("Chromium"),   QStringLiteral("Firefox"),
        QStringLiteral("Terminal"),      QStringLiteral("Files"),      QStringLiteral("Slack"),
        QStringLiteral("Thunderbird"),   QStringLiteral("Calendar"),   QStringLiteral("Settings"),
        QStringLiteral("Spotify"),       QStringLiteral("Cursor"),     QStringLiteral("Visual Studio Code"),
        QStringLiteral("Telegram"),      QStringLiteral("Discord"),    QStringLiteral("Zoom"),
        QStringLiteral("Notion"),        QStringLiteral("Calculator"), QStringLiteral("Text Editor"),
        QStringLiteral("Vantorix"),
    };
    return names;
}

QStringList candidateApps(const AppCatalogue &catalogue, const QString &utterance)
{
    const QStringList spokenList = commandprefilter::commandWords(utterance);
    const QSet<QString> spoken(spokenList.begin(), spokenList.end());
    QStringList names = catalogue.entries.keys();
    // By code point after canonical normalisation: capitals sort first.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.normalized(QString::NormalizationForm_C) < b.normalized(QString::NormalizationForm_C);
    });
    QStringList out;
    for (const QString &name : std::as_const(names)) {
        const QString lower = name.toLower();
        bool include = spoken.contains(lower);
        if (!include)
            for (const QString &w : lower.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (w.size() > 3 && spoken.contains(w)) {
                    include = true;
                    break;
                }
        include = include || catalogue.running.contains(name) || commonApplications().contains(name);
        if (include) {
            out << name;
            if (out.size() == kMaxCandidates)
                break;
        }
    }
    return out;
}

std::optional<QString> resolveKey(const KeySources &sources)
{
    if (sources.secretStore) {
        const QString k = sources.secretStore->trimmed();
        if (!k.isEmpty())
            return k;
    }
    const QString env = sources.environment.trimmed();
    if (!env.isEmpty())
        return env;
    if (!sources.dotEnvText)
        return std::nullopt;
    static const QString prefix = QStringLiteral("TALLYFORM_API_KEY=");
    static const QString quotes = QStringLiteral(" \"'");
    for (QString line : sources.dotEnvText->split(QLatin1Char('\n'))) {
        qsizetype s = 0, e = line.size();
        while (s < e && (line.at(s) == QLatin1Char(' ') || line.at(s) == QLatin1Char('\t')))
            ++s;
        while (e > s
               && (line.at(e - 1) == QLatin1Char(' ') || line.at(e - 1) == QLatin1Char('\t')
                   || line.at(e - 1) == QLatin1Char('\r')))
            --e;
        line = line.mid(s, e - s);
        if (!line.startsWith(prefix))
            continue;
        QString value = line.mid(prefix.size());
        qsizetype vs = 0, ve = value.size();
        while (vs < ve && quotes.contains(value.at(vs)))
            ++vs;
        while (ve > vs && quotes.contains(value.at(ve - 1)))
            --ve;
        value = value.mid(vs, ve - vs);
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

KeySources readKeySources(SecretStore &secrets, const QString &dotEnvFile)
{
    KeySources sources;
    const SecretStore::ReadResult stored = secrets.read(kSecretService, kSecretAccount);
    if (stored.status == SecretStore::Status::Ok)
        sources.secretStore = QString::fromUtf8(stored.value);
    sources.environment = qEnvironmentVariable(kKeyVariable);
    QFile file(dotEnvFile);
    if (!dotEnvFile.isEmpty() && file.open(QIODevice::ReadOnly))
        sources.dotEnvText = QString::fromUtf8(file.read(64 * 1024));
    return sources;
}

} // namespace routercatalogues
