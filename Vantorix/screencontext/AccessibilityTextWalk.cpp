#include "screencontext/AccessibilityTextWalk.h"

#include "foundation/FileLog.h"

#include <QRegularExpression>
#include <QStringList>

namespace textwalk {

namespace {

const QStringList &browserNames()
{
    static const QStringList names{
        QStringLiteral("Safari"),        QStringLiteral("Google Chrome"), QStringLiteral("Microsoft Edge"),
        QStringLiteral("Brave Browser"), QStringLiteral("Firefox"),       QStringLiteral("Arc"),
        QStringLiteral("Edge")};
    return names;
}

const QStringList &chromeWindowWords()
{
    static const QStringList words{QStringLiteral("Bookmarks"),       QStringLiteral("Favorites"),
                                   QStringLiteral("Bookmark Bar"),    QStringLiteral("Extensions"),
                                   QStringLiteral("Developer Tools"), QStringLiteral("DevTools")};
    return words;
}

// The 21 interface words; the first 15 are the recognition line words.
const QStringList &interfaceWords()
{
    static const QStringList words{
        QStringLiteral("Bookmark"),   QStringLiteral("Favorites"),     QStringLiteral("History"),
        QStringLiteral("Downloads"),  QStringLiteral("Extensions"),    QStringLiteral("Back"),
        QStringLiteral("Forward"),    QStringLiteral("Reload"),        QStringLiteral("Home"),
        QStringLiteral("Address"),    QStringLiteral("Search"),        QStringLiteral("New Tab"),
        QStringLiteral("New Window"), QStringLiteral("Bookmarks Bar"), QStringLiteral("Bookmark this page"),
        QStringLiteral("Settings"),   QStringLiteral("Preferences"),   QStringLiteral("Menu"),
        QStringLiteral("More"),       QString(QChar(0x22EE)),          QString(QChar(0x2630))};
    return words;
}
constexpr int kRecognitionLineWords = 15;

// What the walk reads of every element, and of how many elements at most
// ahead of the walk (the rest are read as the walk reaches them).
const QStringList kWalkReads = {QStringLiteral("AXValue"), QStringLiteral("AXTitle"), QStringLiteral("AXSelectedText"),
                                QStringLiteral("AXRole"), QStringLiteral("AXChildren")};
constexpr int kWalkReadNodes = 10000;

bool containsAny(const QString &text, const QStringList &words, int count)
{
    for (int i = 0; i < count && i < words.size(); ++i)
        if (text.contains(words.at(i), Qt::CaseInsensitive))
            return true;
    return false;
}

// Spaces and tabs only: line breaks stay.
QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

bool isBrowserApplication(const QString &appName)
{
    for (const QString &name : browserNames())
        if (appName.contains(name, Qt::CaseSensitive))
            return true;
    return false;
}

bool isBrowserChromeTitle(const QString &text, const QString &appName)
{
    if (!isBrowserApplication(appName))
        return false;
    return containsAny(text, chromeWindowWords(), int(chromeWindowWords().size()));
}

bool isBrowserUIText(const QString &text, const QString &appName)
{
    if (!isBrowserApplication(appName))
        return false;
    return containsAny(trimSpacesAndTabs(text), interfaceWords(), int(interfaceWords().size()));
}

QString cleanOCRText(const QString &text, const QString &appName)
{
    if (!isBrowserApplication(appName))
        return text;
    QStringList kept;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    const QStringList lines = text.split(lineBreak);
    for (const QString &line : lines) {
        const QString trimmed = trimSpacesAndTabs(line);
        if (trimmed.isEmpty() || containsAny(trimmed, interfaceWords(), kRecognitionLineWords))
            continue;
        kept.append(line);
    }
    return kept.join(u'\n');
}

std::optional<QString> accessibilityText(AccessibleTree &tree, qint64 pid, const QString &appName)
{
    const std::optional<QList<NodeRef>> windows = tree.windows(pid);
    if (!windows) {
        verboseLog(QStringLiteral("[ScreenContextManager] Could not get windows via Accessibility"));
        return std::nullopt;
    }
    QStringList texts;
    for (const NodeRef &window : *windows) {
        if (tree.stalled())
            return std::nullopt;
        // The window's whole tree down to the deepest level read, in as few
        // round trips as the tree allows.
        tree.prefetch({window}, kWalkReads, kMaxDepth - 1, kWalkReadNodes);
        const std::optional<QString> title = tree.text(window, QStringLiteral("AXTitle"));
        if (present(title) && isBrowserChromeTitle(*title, appName))
            continue;
        const std::optional<QString> text = elementText(tree, window, appName, 0);
        if (present(text))
            texts.append(*text);
    }
    if (texts.isEmpty() || tree.stalled())
        return std::nullopt;
    return texts.join(QStringLiteral("\n\n"));
}

std::optional<QString> elementText(AccessibleTree &tree, const NodeRef &element, const QString &appName, int depth)
{
    if (depth >= kMaxDepth || tree.stalled())
        return std::nullopt;
    QStringList parts;
    const std::optional<QString> value = tree.text(element, QStringLiteral("AXValue"));
    if (present(value) && !isBrowserUIText(*value, appName))
        parts.append(*value);
    const std::optional<QString> title = tree.text(element, QStringLiteral("AXTitle"));
    if (present(title) && !isBrowserChromeTitle(*title, appName) && !isBrowserUIText(*title, appName))
        parts.append(*title);
    const std::optional<QString> selected = tree.text(element, QStringLiteral("AXSelectedText"));
    if (present(selected) && !isBrowserUIText(*selected, appName))
        parts.append(*selected);
    const std::optional<QString> role = tree.text(element, QStringLiteral("AXRole"));
    if (role
        && (*role == QLatin1String("AXWebArea") || *role == QLatin1String("AXDocument")
            || *role == QLatin1String("AXGroup"))) {
        if (const std::optional<QString> structured = structuredText(tree, element, appName))
            parts.append(*structured);
    }
    if (const std::optional<QList<NodeRef>> children = tree.children(element)) {
        for (const NodeRef &child : *children) {
            if (tree.stalled())
                return std::nullopt;
            if (const std::optional<QString> text = elementText(tree, child, appName, depth + 1))
                parts.append(*text);
        }
    }
    parts.removeAll(QString());
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

std::optional<QString> structuredText(AccessibleTree &tree, const NodeRef &element, const QString &appName)
{
    const std::optional<QList<NodeRef>> children = tree.children(element);
    if (!children)
        return std::nullopt;
    QStringList parts;
    for (const NodeRef &child : *children) {
        const std::optional<QString> role = tree.text(child, QStringLiteral("AXRole"));
        if (role
            && (*role == QLatin1String("AXStaticText") || *role == QLatin1String("AXText")
                || *role == QLatin1String("AXParagraph"))) {
            const std::optional<QString> value = tree.text(child, QStringLiteral("AXValue"));
            if (present(value) && !isBrowserUIText(*value, appName))
                parts.append(*value);
        }
        const std::optional<QString> title = tree.text(child, QStringLiteral("AXTitle"));
        if (present(title) && !isBrowserChromeTitle(*title, appName) && !isBrowserUIText(*title, appName))
            parts.append(*title);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'\n');
}

} // namespace textwalk
