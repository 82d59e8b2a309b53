#include "Holdwell/store/core/ClipboardSecrets.h"

#include <QTextBoundaryFinder>
#include <QUrl>

namespace ClipboardSecrets {

namespace {

// Patterns follow ICU semantics: \b, \d and \w are Unicode-aware.
QRegularExpression compiled(const QString &pattern,
                            QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption)
{
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
    // A broken pattern stays invalid and simply never matches.
    if (re.isValid())
        re.optimize();
    return re;
}

bool found(const QRegularExpression &re, const QString &text)
{
    return re.isValid() && re.match(text).hasMatch();
}

const QRegularExpression &phonePattern()
{
    static const QRegularExpression re = compiled(QStringLiteral(R"(^\+?[0-9][0-9 ().-]{7,}$)"));
    return re;
}

const QRegularExpression &longDigitRunPattern()
{
    static const QRegularExpression re = compiled(QStringLiteral(R"(\d[\d -]{10,}\d)"));
    return re;
}

const QRegularExpression &emailPattern()
{
    static const QRegularExpression re = compiled(QStringLiteral(R"(^[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &webSchemePattern()
{
    static const QRegularExpression re = compiled(QStringLiteral("^https?://"),
                                                  QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &bareDomainPattern()
{
    static const QRegularExpression re = compiled(QStringLiteral(R"(^([a-z0-9-]+\.)+[a-z]{2,}$)"));
    return re;
}

const QRegularExpression &hexOrIdentifierPattern()
{
    static const QRegularExpression re = compiled(QStringLiteral("^[0-9a-fA-F-]+$"));
    return re;
}

// --- characters (grapheme clusters) ---

char32_t firstCodePoint(QStringView cluster)
{
    const QChar head = cluster.front();
    if (head.isHighSurrogate() && cluster.size() > 1 && cluster[1].isLowSurrogate())
        return QChar::surrogateToUcs4(head, cluster[1]);
    return head.unicode();
}

template<typename Visit>
void forEachCharacter(const QString &text, Visit &&visit)
{
    if (text.isEmpty())
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        if (end > start)
            visit(QStringView(text).mid(start, end - start));
        start = end;
    }
}

bool isWhiteSpace(QStringView c)
{
    return QChar::isSpace(firstCodePoint(c));
}
bool isNumber(QStringView c)
{
    return QChar::isNumber(firstCodePoint(c));
}
bool isLetter(QStringView c)
{
    return QChar::isLetter(firstCodePoint(c));
}

bool isLowerCase(QStringView c)
{
    if (QChar::category(firstCodePoint(c)) == QChar::Letter_Lowercase)
        return true;
    const QString s = c.toString();
    return s.toLower() == s && s.toUpper() != s;
}

bool isUpperCase(QStringView c)
{
    if (QChar::category(firstCodePoint(c)) == QChar::Letter_Uppercase)
        return true;
    const QString s = c.toString();
    return s.toUpper() == s && s.toLower() != s;
}

qsizetype characterCount(const QString &text)
{
    qsizetype n = 0;
    forEachCharacter(text, [&](QStringView) { ++n; });
    return n;
}

qsizetype numberCount(QStringView text)
{
    const QString copy = text.toString();
    qsizetype n = 0;
    forEachCharacter(copy, [&](QStringView c) { n += isNumber(c) ? 1 : 0; });
    return n;
}

bool containsWhiteSpace(const QString &text)
{
    bool any = false;
    forEachCharacter(text, [&](QStringView c) { any = any || isWhiteSpace(c); });
    return any;
}

qsizetype wordCount(const QString &text)
{
    qsizetype words = 0;
    bool inWord = false;
    forEachCharacter(text, [&](QStringView c) {
        const bool space = isWhiteSpace(c);
        if (!space && !inWord)
            ++words;
        inWord = !space;
    });
    return words;
}

const QString &bullets()
{
    static const QString b(8, QChar(0x2022));
    return b;
}

} // namespace

const QList<PatternRule> &patternRules()
{
    static const QList<PatternRule> rules = [] {
        const auto rule = [](const char *pattern, const char *label) {
            return PatternRule{compiled(QString::fromLatin1(pattern)), QString::fromLatin1(label)};
        };
        return QList<PatternRule>{
            rule(R"(^[A-Za-z0-9]{6}-[A-Za-z0-9]{6}-[A-Za-z0-9]{6}$)", "Password"),
            rule(R"(^[a-z]{4} [a-z]{4} [a-z]{4} [a-z]{4}$)", "App Password"),
            rule(R"(\blin_wh_)", "Linear Webhook Secret"),
            rule(R"(\blin_(?:api|oauth)_)", "Linear API Key"),
            rule(R"(\b(?:gh[pousr]_[A-Za-z0-9]{16,}|github_pat_))", "GitHub Token"),
            // Before the next row: its prefix begins with the next row's.
            rule(R"(\bsk-ant-)", "Anthropic Key"),
            rule(R"(\bsk-(?:proj-)?[A-Za-z0-9_-]{12,})", "OpenAI Key"),
            rule(R"(\b(?:sk|pk|rk)_(?:live|test)_)", "Stripe Key"),
            rule(R"(\bxox[baprs]-)", "Slack Token"),
            rule(R"(\bAKIA[0-9A-Z]{12,})", "AWS Key"),
            rule(R"(\bAIza[0-9A-Za-z_-]{20,})", "Google API Key"),
            rule(R"(\bwhsec_)", "Webhook Secret"),
            rule(R"(\bshp(?:at|ca|pa)_)", "Shopify Token"),
            rule(R"(\bglpat-)", "GitLab Token"),
            rule(R"(\bsbp_[a-f0-9]{20,})", "Supabase Token"),
            rule(R"(\bcfut_)", "Cloudflare Token"),
            // A JSON object opening with a member name, base64url-encoded, then
            // header and payload; the signature is not needed.
            rule(R"(\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.)", "JWT"),
        };
    }();
    return rules;
}

const QList<KeywordRule> &keywordRules()
{
    static const QList<KeywordRule> rules = {
        {QStringLiteral("password"), QStringLiteral("Password")}, {QStringLiteral("passcode"), QStringLiteral("Code")},
        {QStringLiteral("api key"), QStringLiteral("API Key")},   {QStringLiteral("apikey"), QStringLiteral("API Key")},
        {QStringLiteral("secret"), QStringLiteral("Secret")},     {QStringLiteral("token"), QStringLiteral("Token")},
        {QStringLiteral("bearer "), QStringLiteral("Token")},
    };
    return rules;
}

const QStringList &signedLinkMarkers()
{
    static const QStringList markers = {
        QStringLiteral("signature="), QStringLiteral("sig="),  QStringLiteral("token="),
        QStringLiteral("key="),       QStringLiteral("code="),
    };
    return markers;
}

const QStringList &fileExtensions()
{
    static const QStringList extensions =
        QStringLiteral("sql swift ts tsx js jsx mjs json md py sh txt pdf png jpg jpeg gif svg webp csv html "
                       "css yml yaml toml lock log mov mp4 mp3 wav zip rb go rs java kt plist env docx xlsx pptx")
            .split(QLatin1Char(' '));
    return extensions;
}

std::optional<QString> label(const QString &text)
{
    for (const auto &rule : patternRules())
        if (found(rule.pattern, text))
            return rule.label;

    if (wordCount(text) <= 6) {
        const QString lower = text.toLower();
        for (const auto &rule : keywordRules())
            if (lower.contains(rule.keyword))
                return rule.label;
    }

    if (containsWhiteSpace(text))
        return std::nullopt;
    if (found(emailPattern(), text))
        return std::nullopt;
    if (host(text)) {
        const QString lower = text.toLower();
        for (const auto &marker : signedLinkMarkers())
            if (lower.contains(marker))
                return QStringLiteral("Private Link");
        return std::nullopt;
    }
    if (looksLikeFileName(text) || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("~/")))
        return std::nullopt;
    if (found(hexOrIdentifierPattern(), text))
        return std::nullopt;

    bool lower = false, upper = false, number = false, letter = false, symbol = false, underscore = false;
    qsizetype count = 0;
    forEachCharacter(text, [&](QStringView c) {
        ++count;
        const bool isNum = isNumber(c);
        const bool isLet = isLetter(c);
        number = number || isNum;
        letter = letter || isLet;
        symbol = symbol || (!isNum && !isLet);
        lower = lower || isLowerCase(c);
        upper = upper || isUpperCase(c);
        underscore = underscore || c == QLatin1String("_");
    });
    if (lower && upper && number && symbol)
        return QStringLiteral("Password");
    if (count >= 20 && !underscore && number && letter)
        return QStringLiteral("Key");
    return std::nullopt;
}

QString masked(const QString &text)
{
    const qsizetype shown = std::min<qsizetype>(characterCount(text) / 4, 4);
    qsizetype taken = 0;
    qsizetype length = 0;
    forEachCharacter(text, [&](QStringView c) {
        if (taken < shown) {
            ++taken;
            length += c.size();
        }
    });
    return text.left(length) + bullets();
}

bool looksLikePhoneNumber(const QString &text)
{
    if (!found(phonePattern(), text))
        return false;
    const qsizetype digits = numberCount(text);
    if (text.startsWith(QLatin1Char('+')))
        return digits >= 9 && digits <= 15;
    return digits >= 9 && digits <= 11;
}

bool looksLikeKeyOrCardNumber(const QString &text)
{
    if (text.contains(QLatin1String("-----BEGIN")))
        return true;
    if (text.toLower().contains(QLatin1String("private key")))
        return true;
    const QRegularExpression &run = longDigitRunPattern();
    if (!run.isValid())
        return false;
    auto matches = run.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (numberCount(match.capturedView()) >= 12)
            return !looksLikePhoneNumber(text);
    }
    return false;
}

std::optional<QString> host(const QString &text)
{
    const bool ownScheme = found(webSchemePattern(), text);
    QString candidate;
    if (ownScheme) {
        candidate = text;
    } else {
        if (text.contains(QLatin1Char('@')) || containsWhiteSpace(text))
            return std::nullopt;
        candidate = QStringLiteral("https://") + text;
    }
    const QUrl url(candidate, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString name = url.host(QUrl::FullyDecoded).toLower();
    if (name.isEmpty())
        return std::nullopt;
    if (!ownScheme && !found(bareDomainPattern(), name))
        return std::nullopt;
    return name;
}

bool looksLikeFileName(const QString &text)
{
    if (containsWhiteSpace(text) || text.contains(QLatin1Char('/')) || !text.contains(QLatin1Char('.')))
        return false;
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return !pieces.isEmpty() && fileExtensions().contains(pieces.last().toLower());
}

} // namespace ClipboardSecrets
