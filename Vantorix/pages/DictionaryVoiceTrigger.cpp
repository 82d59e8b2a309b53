#include "pages/DictionaryVoiceTrigger.h"

#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace dictionaryvoicetrigger {
namespace {

using Action = DictionaryRequest::Action;

const QHash<QString, Action> &phrases()
{
    static const QHash<QString, Action> table{
        {QStringLiteral("open dictionary"), Action::Open},
        {QStringLiteral("open the dictionary"), Action::Open},
        {QStringLiteral("open my dictionary"), Action::Open},
        {QStringLiteral("open shortcuts"), Action::Open},
        {QStringLiteral("open shortcut"), Action::Open},
        {QStringLiteral("open the shortcuts"), Action::Open},
        {QStringLiteral("open my shortcuts"), Action::Open},
        {QStringLiteral("add to dictionary"), Action::Add},
        {QStringLiteral("add dictionary"), Action::Add},
        {QStringLiteral("add to the dictionary"), Action::Add},
        {QStringLiteral("add to my dictionary"), Action::Add},
        {QStringLiteral("add a shortcut"), Action::AddShortcut},
        {QStringLiteral("add shortcut"), Action::AddShortcut},
        {QStringLiteral("add shortcuts"), Action::AddShortcut},
        {QStringLiteral("add a new shortcut"), Action::AddShortcut},
        {QStringLiteral("add new shortcut"), Action::AddShortcut},
        {QStringLiteral("add to shortcuts"), Action::AddShortcut},
    };
    return table;
}

// Letters (a cluster whose first code point is alphabetic) stay; every other
// character (digits, punctuation, symbols, emoji, spaces) parts words.
QString lettersOnly(const QString &text)
{
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const QStringView cluster = QStringView(lower).mid(start, end - start);
        const char32_t first = cluster.toUcs4().value(0);
        out += u_hasBinaryProperty(UChar32(first), UCHAR_ALPHABETIC) ? cluster.toString() : QStringLiteral(" ");
        start = end;
    }
    return out;
}

} // namespace

std::optional<Action> action(const QString &transcript)
{
    const QString normalised =
        lettersOnly(transcript).split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    const auto found = phrases().constFind(normalised);
    if (found == phrases().constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> prefill(const std::optional<QString> &selection, Action action)
{
    if (!selection)
        return std::nullopt;
    const QString text = action == Action::AddShortcut ? selection->trimmed() : selection->simplified();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

}
