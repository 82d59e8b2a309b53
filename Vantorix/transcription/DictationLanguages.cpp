#include "transcription/DictationLanguages.h"
#include "transcription/TakeTranslation.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

std::optional<QString> TakeTranslation::jsonString() const
{
    const QByteArray bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
    if (bytes.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

const QList<DictationLanguage> &dictationLanguageTable()
{
    static const QList<DictationLanguage> table = {
        {"auto", "Auto-detect"}, {"en", "English"},    {"es", "Spanish"},    {"fr", "French"},
        {"de", "German"},        {"it", "Italian"},    {"pt", "Portuguese"}, {"ru", "Russian"},
        {"ja", "Japanese"},      {"ko", "Korean"},     {"zh", "Chinese"},    {"ar", "Arabic"},
        {"hi", "Hindi"},         {"nl", "Dutch"},      {"sv", "Swedish"},    {"da", "Danish"},
        {"no", "Norwegian"},     {"fi", "Finnish"},    {"pl", "Polish"},     {"tr", "Turkish"},
        {"cs", "Czech"},         {"hu", "Hungarian"},  {"ro", "Romanian"},   {"bg", "Bulgarian"},
        {"hr", "Croatian"},      {"sk", "Slovak"},     {"sl", "Slovenian"},  {"et", "Estonian"},
        {"lv", "Latvian"},       {"lt", "Lithuanian"}, {"uk", "Ukrainian"},  {"el", "Greek"},
        {"he", "Hebrew"},        {"th", "Thai"},       {"vi", "Vietnamese"}, {"id", "Indonesian"},
        {"ms", "Malay"},         {"tl", "Filipino"},   {"fa", "Persian"},    {"bn", "Bengali"},
        {"ur", "Urdu"},          {"ta", "Tamil"},      {"te", "Telugu"},     {"ml", "Malayalam"},
        {"kn", "Kannada"},       {"gu", "Gujarati"},   {"pa", "Punjabi"},    {"mr", "Marathi"},
        {"ne", "Nepali"},        {"si", "Sinhala"},    {"my", "Myanmar"},    {"km", "Khmer"},
        {"lo", "Lao"},           {"ka", "Georgian"},   {"am", "Amharic"},    {"sw", "Swahili"},
        {"yo", "Yoruba"},        {"zu", "Zulu"},       {"af", "Afrikaans"},  {"sq", "Albanian"},
        {"az", "Azerbaijani"},   {"be", "Belarusian"}, {"bs", "Bosnian"},    {"eu", "Basque"},
        {"gl", "Galician"},      {"is", "Icelandic"},  {"ga", "Irish"},      {"mk", "Macedonian"},
        {"mt", "Maltese"},       {"cy", "Welsh"},      {"hy", "Armenian"},   {"lb", "Luxembourgish"},
        {"fo", "Faroese"},       {"br", "Breton"},
    };
    return table;
}

const QSet<QString> &supportedDictationLanguageCodes()
{
    static const QSet<QString> codes = [] {
        QSet<QString> s;
        for (const auto &row : dictationLanguageTable())
            if (row.first != QLatin1String("auto"))
                s.insert(row.first);
        return s;
    }();
    return codes;
}

QString dictationLanguageName(const QString &code)
{
    for (const auto &row : dictationLanguageTable())
        if (row.first == code)
            return row.second;
    // The locale data knows the English names of languages outside the table.
    const QLocale::Language language = QLocale::codeToLanguage(code.toLower());
    if (!code.isEmpty() && language != QLocale::AnyLanguage && language != QLocale::C)
        return QLocale::languageToString(language);
    return code.toUpper();
}

QString dictationLanguagesSummary(const QStringList &codes)
{
    if (codes.isEmpty())
        return QStringLiteral("Auto-detect");
    QStringList names;
    names.reserve(codes.size());
    for (const auto &c : codes)
        names.append(dictationLanguageName(c));
    return names.join(QStringLiteral(", "));
}

QStringList normalizedLanguageCodes(const QStringList &tags)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    QStringList out;
    for (const auto &tag : tags) {
        const QStringList pieces = tag.toLower().split(separators, Qt::SkipEmptyParts);
        QString code = pieces.isEmpty() ? QString() : pieces.first();
        if (code == QLatin1String("nb") || code == QLatin1String("nn"))
            code = QStringLiteral("no");
        else if (code == QLatin1String("fil"))
            code = QStringLiteral("tl");
        if (!supportedDictationLanguageCodes().contains(code) || out.contains(code))
            continue;
        out.append(code);
        if (out.size() == 6)
            break;
    }
    return out;
}

namespace {

QMutex g_sourcesMutex;
std::optional<DictationLanguageSources> g_sources;

DictationLanguageSources currentSources()
{
    QMutexLocker lock(&g_sourcesMutex);
    if (!g_sources)
        g_sources = DictationLanguageSources::system();
    return *g_sources;
}

// XKB layout names that do not spell their language's code.
QString languageOfLayout(const QString &layout)
{
    static const QHash<QString, QString> map = {
        {"us", "en"}, {"gb", "en"},    {"au", "en"}, {"ca", "fr"}, {"at", "de"}, {"ch", "de"}, {"be", "fr"},
        {"br", "pt"}, {"latam", "es"}, {"jp", "ja"}, {"kr", "ko"}, {"cn", "zh"}, {"tw", "zh"}, {"ara", "ar"},
        {"in", "hi"}, {"se", "sv"},    {"dk", "da"}, {"cz", "cs"}, {"si", "sl"}, {"ee", "et"}, {"ua", "uk"},
        {"gr", "el"}, {"il", "he"},    {"vn", "vi"}, {"ir", "fa"}, {"pk", "ur"}, {"bd", "bn"}, {"np", "ne"},
        {"lk", "si"}, {"mm", "my"},    {"kh", "km"}, {"la", "lo"}, {"ge", "ka"}, {"et", "am"}, {"al", "sq"},
        {"by", "be"}, {"ba", "bs"},    {"ie", "ga"}, {"ph", "tl"}, {"my", "ms"}, {"za", "en"}, {"nz", "en"},
        {"rs", "sr"}, {"me", "sr"},    {"ke", "sw"}, {"ng", "en"}, {"fo", "fo"},
    };
    const QString key = layout.trimmed().toLower();
    return map.value(key, key);
}

QStringList xkbLayoutLanguages()
{
    // The layouts the system is configured with (Debian's keyboard configuration).
    const auto keyboard = regularfile::read(QStringLiteral("/etc/default/keyboard"), 64 * 1024).bytes;
    if (!keyboard)
        return {};
    QStringList out;
    const QStringList lines = QString::fromUtf8(*keyboard).split('\n');
    for (const QString &line : lines) {
        const QString l = line.trimmed();
        if (!l.startsWith(QLatin1String("XKBLAYOUT=")))
            continue;
        QString value = l.mid(10);
        value.remove('"');
        for (const QString &layout : value.split(',', Qt::SkipEmptyParts))
            out.append(languageOfLayout(layout));
    }
    return out;
}

} // namespace

DictationLanguageSources DictationLanguageSources::system()
{
    return {[] { return QLocale::system().uiLanguages(); }, xkbLayoutLanguages};
}

void installDictationLanguageSources(DictationLanguageSources sources)
{
    QMutexLocker lock(&g_sourcesMutex);
    g_sources = std::move(sources);
}

QStringList keyboardInputSourceLanguages()
{
    const auto sources = currentSources();
    return sources.keyboardLanguages ? sources.keyboardLanguages() : QStringList();
}

QStringList suggestedDictationLanguages(const std::optional<QString> &current)
{
    const auto sources = currentSources();
    QStringList list;
    if (current)
        list.append(*current);
    QStringList system = sources.preferredLanguages ? sources.preferredLanguages() : QStringList();
    system += keyboardInputSourceLanguages();
    list += normalizedLanguageCodes(system);
    return normalizedLanguageCodes(list);
}
