#include "voicecommands/RouterCatalogues.h"

#include "voicecommands/CommandPrefilter.h"

#include "platform/SecretStore.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QStringView>

#include <algorithm>
#include <utility>
#include <vector>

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

namespace {
bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The sort key of a name: its canonical form; an ASCII name is its own.
QString canonicalKey(const QString &name)
{
    return isAscii(name) ? name : name.normalized(QString::NormalizationForm_C);
}

// The spoken words are lower case; an ASCII name is compared ignoring case,
// which for ASCII is the same as comparing its lower-case form.
bool spokenContains(const QStringList &spoken, QStringView word, Qt::CaseSensitivity cs)
{
    for (const QString &w : spoken)
        if (w.size() == word.size() && QStringView(w).compare(word, cs) == 0)
            return true;
    return false;
}
} // namespace

QStringList candidateApps(const AppCatalogue &catalogue, const QString &utterance)
{
    const QStringList spoken = commandprefilter::commandWords(utterance);
    static const QSet<QString> common(commonApplications().cbegin(), commonApplications().cend());
    // By code point after canonical normalisation: capitals sort first. The
    // catalogue's own order is that already unless some name is not ASCII.
    std::vector<std::pair<QString, const QString *>> names;
    names.reserve(size_t(catalogue.entries.size()));
    bool reorder = false;
    for (auto it = catalogue.entries.keyBegin(); it != catalogue.entries.keyEnd(); ++it) {
        names.emplace_back(canonicalKey(*it), &*it);
        reorder = reorder || !isAscii(*it);
    }
    if (reorder)
        std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &[key, namePointer] : names) {
        const QString &name = *namePointer;
        const bool ascii = key.constData() == name.constData() || isAscii(name);
        const QString lower = ascii ? name : name.toLower();
        const Qt::CaseSensitivity cs = ascii ? Qt::CaseInsensitive : Qt::CaseSensitive;
        bool include = spokenContains(spoken, lower, cs);
        if (!include)
            for (const QStringView w : QStringView(lower).tokenize(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (w.size() > 3 && spokenContains(spoken, w, cs)) {
                    include = true;
                    break;
                }
        include = include || catalogue.running.contains(name) || common.contains(name);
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
    // The user may have put the key in the keyring since the last look.
    const SecretStore::ReadResult stored = secrets.readAnew(kSecretService, kSecretAccount);
    if (stored.status == SecretStore::Status::Ok)
        sources.secretStore = QString::fromUtf8(stored.value);
    sources.environment = qEnvironmentVariable(kKeyVariable);
    if (const auto dotEnv = regularfile::readHead(dotEnvFile, 64 * 1024).bytes)
        sources.dotEnvText = QString::fromUtf8(*dotEnv);
    return sources;
}

} // namespace routercatalogues
