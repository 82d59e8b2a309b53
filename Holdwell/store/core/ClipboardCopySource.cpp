#include "Holdwell/store/core/ClipboardCopySource.h"

#include <QRegularExpression>

namespace {
bool isEmailAddress(const QString &text)
{
    static const QRegularExpression email(QStringLiteral(R"(^[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return email.match(text).hasMatch();
}

bool hasNumber(const QString &text)
{
    for (const QChar c : text)
        if (c.isNumber())
            return true;
    return false;
}

QString trimmedOfSpaces(QString piece)
{
    qsizetype start = 0, end = piece.size();
    while (start < end && (piece.at(start) == QLatin1Char(' ') || piece.at(start) == QLatin1Char('\t')))
        ++start;
    while (end > start && (piece.at(end - 1) == QLatin1Char(' ') || piece.at(end - 1) == QLatin1Char('\t')))
        --end;
    return piece.mid(start, end - start);
}
} // namespace

const QStringList &ClipboardCopySource::browserDesktopIds()
{
    static const QStringList ids{
        "google-chrome",  "google-chrome-beta", "google-chrome-unstable", "chromium",      "chromium-browser",
        "firefox",        "firefox-esr",        "microsoft-edge",         "brave-browser", "opera",
        "vivaldi-stable", "org.gnome.epiphany", "org.kde.falkon"};
    return ids;
}

const QStringList &ClipboardCopySource::browserNames()
{
    static const QStringList names{"Google Chrome", "Chromium", "Microsoft Edge", "Brave", "Mozilla Firefox",
                                   "Firefox",       "Opera",    "Vivaldi",        "Web",   "Epiphany",
                                   "Falkon"};
    return names;
}

const QStringList &ClipboardCopySource::titleSeparators()
{
    static const QStringList separators{QStringLiteral(" - "), QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 "),
                                        QStringLiteral(" | "), QStringLiteral(" \u00B7 "), QStringLiteral(" \u2022 ")};
    return separators;
}

std::optional<QString> ClipboardCopySource::personName(const QString &email)
{
    const QStringList parts = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    static const QRegularExpression nonLetter(QStringLiteral("[^\\p{L}]"));
    for (const QString &run : parts.first().split(nonLetter)) {
        if (run.size() > 1)
            return run.left(1).toUpper() + run.mid(1).toLower();
    }
    return std::nullopt;
}

std::optional<QString> ClipboardCopySource::label(const std::optional<QString> &appName,
                                                  const std::optional<QString> &desktopId,
                                                  const std::optional<QString> &windowTitle)
{
    if (!desktopId || !browserDesktopIds().contains(*desktopId))
        return appName;
    if (!windowTitle)
        return std::nullopt;
    QStringList pieces{*windowTitle};
    for (const QString &separator : titleSeparators()) {
        QStringList cut;
        for (const QString &piece : std::as_const(pieces))
            cut << piece.split(separator);
        pieces = cut;
    }
    QStringList kept;
    for (const QString &piece : std::as_const(pieces)) {
        const QString trimmed = trimmedOfSpaces(piece);
        if (!trimmed.isEmpty() && !browserNames().contains(trimmed))
            kept << trimmed;
    }
    if (kept.isEmpty())
        return std::nullopt;
    std::optional<QString> person;
    for (const QString &piece : std::as_const(kept)) {
        if (isEmailAddress(piece)) {
            person = personName(piece);
            break;
        }
    }
    std::optional<QString> site;
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        if (isEmailAddress(*it) || hasNumber(*it))
            continue;
        if (it->split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 3) {
            site = *it;
            break;
        }
    }
    QStringList parts;
    if (person)
        parts << *person;
    if (site)
        parts << *site;
    const QString joined = parts.join(QLatin1Char(' '));
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}
