#include "insertion/core/DictationTextRules.h"

#include "Holdwell/store/core/ClipboardSecrets.h"

#include <QRegularExpression>
#include <QSet>

namespace DictationTextRules {

const QList<Entry> &spokenSymbolWords()
{
    static const QList<Entry> words = {
        Entry{{QStringLiteral("word"), QStringLiteral("slash")}},
        Entry{{QStringLiteral("word"), QStringLiteral("dot")}},
        Entry{{QStringLiteral("word"), QStringLiteral("dash")}},
    };
    return words;
}

bool isSpeakableShortcut(const QString &phrase)
{
    if (phrase.isEmpty() || phrase.size() > 60)
        return false;
    if (phrase.contains(QLatin1Char('\n')) || phrase.contains(QLatin1Char('\r')) || phrase.contains(QChar(0x2028))
        || phrase.contains(QChar(0x2029)))
        return false;
    if (phrase.contains(QLatin1String("://")) || phrase.toLower().startsWith(QLatin1String("www.")))
        return false;
    bool hasLetter = false;
    for (const QChar c : phrase)
        if (c.isLetter()) {
            hasLetter = true;
            break;
        }
    if (!hasLetter)
        return false;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const auto words = phrase.split(space, Qt::SkipEmptyParts);
    return words.size() >= 1 && words.size() <= 5;
}

QList<Entry> vocabulary(const QList<Entry> &entries)
{
    QSet<QString> known;
    for (const auto &e : entries) {
        auto it = e.constFind(QStringLiteral("word"));
        if (it != e.constEnd())
            known.insert(it->toLower());
    }
    QList<Entry> result;
    for (const auto &e : entries) {
        auto it = e.constFind(QStringLiteral("shortcut"));
        if (it == e.constEnd())
            continue;
        const QString phrase = it->trimmed();
        if (!isSpeakableShortcut(phrase))
            continue;
        if (ClipboardSecrets::label(phrase).has_value())
            continue;
        const QString key = phrase.toLower();
        if (known.contains(key))
            continue;
        known.insert(key);
        result.append(Entry{{QStringLiteral("word"), phrase}});
    }
    return result;
}

} // namespace DictationTextRules

namespace DictationTextRules {

namespace {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto kNoCase = QRegularExpression::CaseInsensitiveOption;

const QRegularExpression &slashPattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?:(?<=[\\p{L}\\p{N}])[ \\t]+)?\\b(?:forward\\s+)?slash\\b[ \\t]*"), kUnicode | kNoCase);
    return re;
}
const QRegularExpression &slashCommandPattern()
{
    static const QRegularExpression re(QStringLiteral("^/[\\p{L}\\p{N}_-]+\\.$"), kUnicode);
    return re;
}
const QRegularExpression &dotDashPattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?:(?!(?:dot|dash)\\b)([\\p{L}\\p{N}'\\x{2019}]+)[ \\t]+)?\\b(dot|dash)\\b((?:[ \\t]+dash\\b)?)"
                       "[ \\t]+(?=([\\p{L}\\p{N}]+))"),
        kUnicode | kNoCase);
    return re;
}
const QRegularExpression &domainPattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?<![\\p{L}\\p{N}@./-])((?:https?://)?(?:www\\.)?[\\p{L}\\p{N}][\\p{L}\\p{N}-]*"
                       "(?:\\.[\\p{L}\\p{N}-]+)*\\.(?:com|net|org|io|ai|si|gr|co|app|dev|me|eu|uk|de|fr|it|es|nl|ch|us|"
                       "info|xyz|tech|so|to|ly|gg|tv|fm|cc|cy|inc|site|online|store|shop|cloud))(?![\\p{L}\\p{N}-])"),
        kUnicode | kNoCase);
    return re;
}

bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool isWhite(char32_t c)
{
    return QChar::isSpace(c) || isLineBreak(c);
}

// The text as code points (a stand-in for characters that serves these rules).
QList<char32_t> points(const QString &s)
{
    QList<char32_t> out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out << QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
            ++i;
        } else {
            out << s.at(i).unicode();
        }
    }
    return out;
}
QString fromPoints(const QList<char32_t> &p, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = p.size();
    QString s;
    for (qsizetype i = from; i < to; ++i)
        s += QString::fromUcs4(&p[i], 1);
    return s;
}
bool isUpper(char32_t c)
{
    return QChar::isUpper(c) || (QChar::category(c) == QChar::Letter_Titlecase);
}
QStringList words(const QString &s)
{
    QStringList out;
    QString current;
    for (char32_t c : points(s)) {
        if (isWhite(c)) {
            if (!current.isEmpty())
                out << current;
            current.clear();
        } else {
            current += QString::fromUcs4(&c, 1);
        }
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

} // namespace

const QStringList &dotDashBlockedBefore()
{
    static const QStringList w =
        QStringLiteral("a an the this that one each every polka em en little small big tiny red blue green black white "
                       "yellow orange "
                       "purple pink gray grey i we you they he she to will would can could must should might may")
            .split(QLatin1Char(' '));
    return w;
}

const QStringList &dotDashBlockedAfter()
{
    static const QStringList w =
        QStringLiteral("a an the of on in at to into onto off out up down over through across back away and or but is "
                       "was are were "
                       "be it its with for from by as that which this these those my your his her our their")
            .split(QLatin1Char(' '));
    return w;
}

const QStringList &abbreviations()
{
    static const QStringList w = {QStringLiteral("etc."),    QStringLiteral("vs."),     QStringLiteral("mr."),
                                  QStringLiteral("mrs."),    QStringLiteral("ms."),     QStringLiteral("dr."),
                                  QString::fromUtf8("κλπ."), QString::fromUtf8("κτλ."), QString::fromUtf8("κ.")};
    return w;
}

QString applySlashRule(const QString &text)
{
    QString result = text;
    result.replace(slashPattern(), QStringLiteral("/"));
    if (result != text) {
        const QString trimmed = result.trimmed();
        if (slashCommandPattern().match(trimmed).hasMatch())
            result = trimmed.chopped(1);
    }
    return applyDotDashRule(result);
}

QString applyDotDashRule(const QString &text)
{
    QList<QRegularExpressionMatch> matches;
    auto it = dotDashPattern().globalMatch(text);
    while (it.hasNext())
        matches << it.next();
    QString s = text;
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch &m = matches[i];
        const bool dot = m.captured(2).toLower() == QLatin1String("dot");
        const bool second = !m.captured(3).isEmpty();
        if (dot && second)
            continue;
        const bool doubled = !dot && second;
        if (dotDashBlockedAfter().contains(m.captured(4).toLower()))
            continue;
        const QString symbol = doubled ? QStringLiteral("--") : dot ? QStringLiteral(".") : QStringLiteral("-");
        QString replacement;
        if (m.capturedStart(1) >= 0) {
            const QString before = m.captured(1).toLower();
            if (dotDashBlockedBefore().contains(before) || before.endsWith(QLatin1String("'ll"))
                || before.endsWith(QString::fromUtf8("’ll")))
                continue;
            replacement = m.captured(1) + (doubled ? QStringLiteral(" --") : symbol);
        } else {
            replacement = symbol;
        }
        s.replace(m.capturedStart(0), m.capturedLength(0), replacement);
    }
    return s;
}

QString lowercaseDomains(const QString &text)
{
    QList<QRegularExpressionMatch> matches;
    auto it = domainPattern().globalMatch(text);
    while (it.hasNext())
        matches << it.next();
    QString s = text;
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        const QString address = matches[i].captured(1);
        if (address == address.toUpper())
            continue;
        s.replace(matches[i].capturedStart(1), matches[i].capturedLength(1), address.toLower());
    }
    return s;
}

bool continuesSentence(const QString &s)
{
    const QList<char32_t> p = points(s);
    qsizetype lineStart = 0;
    for (qsizetype i = p.size() - 1; i >= 0; --i)
        if (isLineBreak(p[i])) {
            lineStart = i + 1;
            break;
        }
    qsizetype end = p.size();
    while (end > lineStart && isWhite(p[end - 1]))
        --end;
    if (end == lineStart)
        return false;
    const char32_t c = p[end - 1];
    if (QChar::isLetter(c) || QChar::isNumber(c))
        return true;
    if (c == U',' || c == 0x00B7 || c == 0x0387 || c == U'(' || c == U'/' || c == U'&' || c == U'+')
        return true;
    if (c == U'-' || c == 0x2013 || c == 0x2014) {
        for (qsizetype i = lineStart; i < p.size(); ++i)
            if (QChar::isLetter(p[i]))
                return true;
        return false;
    }
    return false;
}

std::optional<QString> firstWordLetters(const QString &s)
{
    const QStringList w = words(s);
    if (w.isEmpty())
        return std::nullopt;
    QList<char32_t> p = points(w.first());
    while (!p.isEmpty() && !QChar::isLetter(p.first()))
        p.removeFirst();
    while (!p.isEmpty() && !QChar::isLetter(p.last()))
        p.removeLast();
    if (p.isEmpty())
        return std::nullopt;
    return fromPoints(p);
}

bool isCapitalizedWord(const QString &word)
{
    const QList<char32_t> p = points(word);
    if (p.isEmpty() || !isUpper(p.first()))
        return false;
    for (qsizetype i = 1; i < p.size(); ++i)
        if (isUpper(p[i]))
            return false;
    return true;
}

bool occursMidSentence(const QString &word, const QString &text)
{
    const QRegularExpression re(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(word)
                                    + QStringLiteral("(?![\\p{L}\\p{N}])"),
                                kUnicode);
    if (!re.isValid())
        return false;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (continuesSentence(text.left(m.capturedStart(0))))
            return true;
    }
    return false;
}

bool isNameInContext(const QString &text, const QString &before, const NameTagger &tagger)
{
    if (!tagger)
        return false;
    const QString tail = before.right(200);
    return tagger(tail + text, tail.size());
}

bool continuesAfterCaret(const QString &s)
{
    for (char32_t c : points(s)) {
        if (isLineBreak(c))
            return false;
        if (QChar::isSpace(c))
            continue;
        return QChar::isLower(c) || c == U',' || c == U':' || c == U')';
    }
    return false;
}

QString droppingTrailingPeriod(const QString &s)
{
    qsizetype last = s.size() - 1;
    while (last >= 0 && isWhite(s.at(last).unicode()))
        --last;
    if (last < 0 || s.at(last) != QLatin1Char('.'))
        return s;
    qsizetype start = last;
    while (start > 0 && !isWhite(s.at(start - 1).unicode()))
        --start;
    const QString word = s.mid(start, last - start + 1);
    if (word.count(QLatin1Char('.')) != 1 || abbreviations().contains(word.toLower()))
        return s;
    QString out = s;
    out.remove(last, 1);
    return out;
}

QString adaptToInsertionContext(const QString &text, const QString &before, const QString &selected,
                                const QString &after, const QStringList &dictionaryWords, const NameTagger &tagger)
{
    if (!continuesSentence(before))
        return text;
    QString result = text;
    if (const std::optional<QString> w = firstWordLetters(text)) {
        if (isCapitalizedWord(*w) && *w != QLatin1String("I") && !w->startsWith(QLatin1String("I'"))
            && !w->startsWith(QString::fromUtf8("I’"))) {
            std::optional<bool> keep;
            for (const QString &d : dictionaryWords)
                if (firstWordLetters(d) == *w) {
                    keep = true;
                    break;
                }
            if (!keep)
                for (char32_t c : points(selected))
                    if (QChar::isLetter(c)) {
                        keep = isUpper(c);
                        break;
                    }
            if (!keep)
                keep = occursMidSentence(*w, before) || occursMidSentence(*w, after)
                    || isNameInContext(text, before, tagger);
            if (!*keep) {
                const qsizetype at = result.indexOf(*w);
                if (at >= 0) {
                    const QList<char32_t> p = points(*w);
                    result.replace(at, w->size(), QString::fromUcs4(&p.first(), 1).toLower() + fromPoints(p, 1));
                }
            }
        }
    }
    if (continuesAfterCaret(after))
        result = droppingTrailingPeriod(result);
    return result;
}

QString withoutControlCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\r') {
            out.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (u == u'\n' || u == u'\t') {
            out.append(c);
        } else if (u == 0x0085) {
            out.append(QLatin1Char('\n'));
        } else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) {
            continue;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
        } else if (c.isSurrogate()) {
            // Half of a pair alone is no character: no field keeps it as
            // written (nor can a key type it).
            out.append(QChar(QChar::ReplacementCharacter));
        } else {
            out.append(c);
        }
    }
    return out;
}

QString withoutKeyBreaks(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace DictationTextRules
