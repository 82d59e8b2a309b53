#include "desktop/AppTab.h"

#include <array>

namespace {

struct AppTabRow {
    AppTab tab;
    const char *raw;
    const char *title;
    const char *icon;
    const char *selected; // nullptr: the plain symbol with ".fill"; "" the plain symbol
};

constexpr std::array<AppTabRow, 16> kAppTabRows{{
    {AppTab::Home, "Home", "Home", "house", nullptr},
    {AppTab::Transcribe, "Transcribe", "Record", "waveform", ""},
    {AppTab::Workflows, "Workflows", "Workflows", "arrow.triangle.branch", ""},
    {AppTab::Reader, "Reader", "Reader", "doc.richtext", nullptr},
    {AppTab::Chat, "Chat", "Chat", "bubble.left.and.bubble.right", nullptr},
    {AppTab::AIEmployee, "AI Employee", "AI Employee", "person.crop.circle.badge.checkmark",
     "person.crop.circle.fill.badge.checkmark"},
    {AppTab::Lists, "Lists", "Lists", "checklist", ""},
    {AppTab::History, "History", "History", "clock.arrow.circlepath", ""},
    {AppTab::Meetings, "Meetings", "Meetings", "person.2.wave.2", nullptr},
    {AppTab::Analytics, "Analytics", "Analytics", "chart.xyaxis.line", ""},
    {AppTab::Dictionary, "Dictionary", "Dictionary", "book", nullptr},
    {AppTab::Playbooks, "Playbooks", "Playbooks", "doc.text", nullptr},
    {AppTab::Commands, "Commands", "Shortcuts", "bolt", nullptr},
    {AppTab::Contacts, "Contacts", "Contacts", "person.2", nullptr},
    {AppTab::Settings, "Settings", "Settings", "gearshape", nullptr},
    {AppTab::Upgrade, "Upgrade", "Upgrade", "sparkles", ""},
}};

const AppTabRow &appTabRow(AppTab tab)
{
    return kAppTabRows[static_cast<std::size_t>(tab)];
}

} // namespace

namespace apptab {

const QList<AppTab> &allCases()
{
    static const QList<AppTab> all = [] {
        QList<AppTab> tabs;
        for (const AppTabRow &row : kAppTabRows)
            tabs.append(row.tab);
        return tabs;
    }();
    return all;
}

QString rawValue(AppTab tab)
{
    return QString::fromLatin1(appTabRow(tab).raw);
}

std::optional<AppTab> fromRawValue(const QString &raw)
{
    for (const AppTabRow &row : kAppTabRows) {
        if (raw == QLatin1String(row.raw))
            return row.tab;
    }
    return std::nullopt;
}

QString title(AppTab tab)
{
    return QString::fromLatin1(appTabRow(tab).title);
}

QString icon(AppTab tab)
{
    return QString::fromLatin1(appTabRow(tab).icon);
}

QString selectedIcon(AppTab tab)
{
    const AppTabRow &row = appTabRow(tab);
    if (!row.selected)
        return icon(tab) + QStringLiteral(".fill");
    if (!*row.selected)
        return icon(tab);
    return QString::fromLatin1(row.selected);
}

} // namespace apptab
