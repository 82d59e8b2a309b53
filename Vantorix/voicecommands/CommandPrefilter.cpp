#include "voicecommands/CommandPrefilter.h"

#include <QSet>

namespace commandprefilter {

namespace {
QSet<QString> wordSet(std::initializer_list<const char *> list)
{
    QSet<QString> set;
    for (const char *w : list)
        set.insert(QString::fromUtf8(w));
    return set;
}

const QSet<QString> &fillerWords()
{
    static const QSet<QString> s = wordSet({"hey",  "hi",    "ok",    "okay", "please",   "so",       "now",   "just",
                                            "can",  "could", "would", "you",  "vantorix", "computer", "orvel", "and",
                                            "then", "um",    "uh",    "ε",    "λοιπόν",   "παρακαλώ"});
    return s;
}

const QSet<QString> &commandVerbs()
{
    static const QSet<QString> s = wordSet(
        {"open",      "launch",    "start",   "run",         "switch",     "go",       "goto",       "navigate",
         "visit",     "load",      "search",  "google",      "look",       "lookup",   "find",       "browse",
         "click",     "tap",       "press",   "scroll",      "back",       "forward",  "refresh",    "reload",
         "mute",      "unmute",    "volume",  "turn",        "lock",       "take",     "screenshot", "screen",
         "play",      "pause",     "resume",  "stop",        "skip",       "next",     "previous",   "dark",
         "light",     "toggle",    "enable",  "disable",     "close",      "minimize", "minimise",   "quit",
         "undo",      "redo",      "copy",    "paste",       "select",     "save",     "hide",       "show",
         "summarize", "summarise", "explain", "check",       "count",      "list",     "read",       "tell",
         "write",     "draft",     "create",  "make",        "new",        "insert",   "export",     "add",
         "delete",    "remove",    "rename",  "duplicate",   "share",      "print",    "format",     "sort",
         "filter",    "zoom",      "actions", "commands",    "options",    "άνοιξε",   "ανοιξε",     "άνοιγμα",
         "πήγαινε",   "πηγαινε",   "ψάξε",    "ψαξε",        "αναζήτησε",  "κλείσε",   "κλεισε",     "κάνε",
         "κανε",      "βάλε",      "βαλε",    "σταμάτα",     "σταματα",    "παίξε",    "παιξε",      "πάτα",
         "πατα",      "δείξε",     "δειξε",   "τράβα",       "τραβα",      "κλείδωσε", "κλειδωσε",   "σίγαση",
         "σιγαση",    "επόμενο",   "επομενο", "προηγούμενο", "προηγουμενο"});
    return s;
}

const QSet<QString> &browseVerbs()
{
    static const QSet<QString> s = wordSet(
        {"go", "goto", "open", "visit", "navigate", "search", "google", "browse", "load"});
    return s;
}

const QSet<QString> &browserWords()
{
    static const QSet<QString> s = wordSet({"safari", "chrome", "firefox", "arc", "brave", "edge", "opera", "orion"});
    return s;
}

const QSet<QString> &questionWords()
{
    static const QSet<QString> s = wordSet({"what", "what's", "whats", "how", "who", "where", "when"});
    return s;
}

const QStringList &webHints()
{
    static const QStringList hints = {
        QStringLiteral("google"),   QStringLiteral("youtube"),   QStringLiteral("wikipedia"), QStringLiteral("twitter"),
        QStringLiteral("x.com"),    QStringLiteral("github"),    QStringLiteral("linkedin"),  QStringLiteral("gmail"),
        QStringLiteral("facebook"), QStringLiteral("instagram"), QStringLiteral("reddit"),    QStringLiteral("amazon"),
        QStringLiteral("netflix"),  QStringLiteral("chatgpt"),   QStringLiteral("claude"),    QStringLiteral("notion"),
        QStringLiteral("figma"),    QStringLiteral("maps"),      QStringLiteral("spotify"),   QStringLiteral("docs"),
        QStringLiteral("drive"),    QStringLiteral(".com"),      QStringLiteral(".org"),      QStringLiteral(".net"),
        QStringLiteral(".io"),      QStringLiteral(".ai"),       QStringLiteral(".gr"),       QStringLiteral("http"),
        QStringLiteral("dot com"),  QStringLiteral("www"),
    };
    return hints;
}

bool hasWebHint(const QString &text)
{
    const QString lower = text.toLower();
    for (const QString &h : webHints())
        if (lower.contains(h))
            return true;
    return false;
}

qsizetype headIndex(const QStringList &words)
{
    for (qsizetype i = 0; i < words.size(); ++i)
        if (!fillerWords().contains(words.at(i)))
            return i;
    return -1;
}

// The phrase occurs in the space-padded text with a space on each side.
bool containsAsWords(const QString &padded, QStringView phrase)
{
    for (qsizetype at = padded.indexOf(phrase, 1); at > 0; at = padded.indexOf(phrase, at + 1))
        if (padded.at(at - 1) == QLatin1Char(' ') && at + phrase.size() < padded.size()
            && padded.at(at + phrase.size()) == QLatin1Char(' '))
            return true;
    return false;
}

QStringView lastWordView(const QString &lowerName)
{
    QStringView v(lowerName);
    while (v.endsWith(QLatin1Char(' ')))
        v.chop(1);
    const qsizetype space = v.lastIndexOf(QLatin1Char(' '));
    return space < 0 ? v : v.mid(space + 1);
}

// The application names in lower case, kept for the list they came from:
// the catalogue hands the same list for every partial. Holding a share of it
// keeps its storage from being reused by another list, so the same storage
// means the same names.
struct LoweredNames {
    QStringList source;
    QStringList lowered;
};

const QStringList &loweredNames(const QStringList &appNames)
{
    thread_local LoweredNames kept;
    if (kept.source.constData() != appNames.constData() || kept.source.size() != appNames.size()) {
        kept.source = appNames;
        kept.lowered.clear();
        kept.lowered.reserve(appNames.size());
        for (const QString &name : appNames)
            kept.lowered << name.toLower();
    }
    return kept.lowered;
}

QString lastWordOf(const QString &lowerName)
{
    const QStringList parts = lowerName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}
} // namespace

QStringList commandWords(const QString &text)
{
    static const QString separators = QStringLiteral(",.;:!?\"()[]");
    QString lower = text.toLower();
    lower.replace(QChar(0x2019), QLatin1Char('\''));
    QStringList words;
    QString current;
    for (const QChar c : std::as_const(lower)) {
        if (c.isSpace() || separators.contains(c)) {
            if (!current.isEmpty())
                words << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

bool looksLikeVoiceCommand(const QString &text, const QStringList &appNames)
{
    const QStringList words = commandWords(text);
    if (words.isEmpty())
        return false;
    const qsizetype head = headIndex(words);
    const QString &headWord = words.at(head < 0 ? 0 : head);
    if (commandVerbs().contains(headWord))
        return true;
    if (words.size() <= 7 && questionWords().contains(headWord))
        return true;
    if (hasWebHint(text))
        return true;
    const QString padded = QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
    const QStringList &lowered = loweredNames(appNames);
    for (qsizetype i = 0; i < appNames.size(); ++i) {
        const QString &lower = lowered.at(i);
        if (appNames.at(i).size() < 3 || lower.size() < 3)
            continue;
        if (containsAsWords(padded, lower))
            return true;
        const QStringView last = lastWordView(lower);
        if (last.size() >= 4 && containsAsWords(padded, last))
            return true;
    }
    return false;
}

bool looksLikeBrowserTask(const QString &text, const QStringList &appNames)
{
    const QStringList words = commandWords(text);
    if (words.isEmpty())
        return false;
    const qsizetype head = headIndex(words);
    const QString &headWord = words.at(head < 0 ? 0 : head);
    const QSet<QString> rest = head < 0 ? QSet<QString>() : QSet<QString>(words.begin() + head + 1, words.end());
    if (!browseVerbs().contains(headWord))
        return false;
    for (const QString &w : rest)
        if (browserWords().contains(w))
            return false;
    for (const QString &name : appNames) {
        const QString lower = name.toLower();
        if (rest.contains(lower))
            return false;
        const QString last = lastWordOf(lower);
        if (last.size() >= 4 && rest.contains(last))
            return false;
    }
    return hasWebHint(text);
}

} // namespace commandprefilter
