#include "desktop/SidebarRules.h"

#include "desktop/DesktopSettings.h"

#include "platform/UserDefaults.h"

#include <QRegularExpression>

namespace sidebarrules {

PageSwitches PageSwitches::read(const UserDefaults &defaults)
{
    using namespace desktopsettings;
    PageSwitches s;
    s.record = settings::read(defaults, kShowRecord);
    s.reader = settings::read(defaults, kShowReader);
    s.chat = settings::read(defaults, kShowChat);
    s.contacts = settings::read(defaults, kShowContacts);
    s.lists = settings::read(defaults, kShowLists);
    s.workspaceSwitcher = settings::read(defaults, kShowWorkspaceSwitcher);
    return s;
}

QList<AppTab> moreTabs(const PageSwitches &switches, bool isStaff)
{
    QList<AppTab> tabs;
    if (switches.record)
        tabs.append(AppTab::Transcribe);
    if (switches.reader)
        tabs.append(AppTab::Reader);
    if (switches.chat)
        tabs.append(AppTab::Chat);
    if (switches.contacts && isStaff)
        tabs.append(AppTab::Contacts);
    if (switches.lists)
        tabs.append(AppTab::Lists);
    return tabs;
}

const QList<AppTab> &transcribeRows()
{
    static const QList<AppTab> rows{AppTab::Home,       AppTab::History,  AppTab::Meetings, AppTab::Playbooks,
                                    AppTab::Dictionary, AppTab::Commands, AppTab::Settings};
    return rows;
}

AppTab highlightedTab(AppTab selected)
{
    return selected == AppTab::Analytics ? AppTab::Home : selected;
}

WorkspaceArea areaFor(AppTab tab)
{
    if (tab == AppTab::AIEmployee)
        return WorkspaceArea::Agents;
    if (tab == AppTab::Workflows)
        return WorkspaceArea::Workflows;
    return WorkspaceArea::Transcribe;
}

AppTab pageForArea(WorkspaceArea area)
{
    switch (area) {
    case WorkspaceArea::Agents:
        return AppTab::AIEmployee;
    case WorkspaceArea::Workflows:
        return AppTab::Workflows;
    case WorkspaceArea::Transcribe:
        break;
    }
    return AppTab::Home;
}

QString settingsHint()
{
    return QStringLiteral("Ctrl+,");
}

QString nameFromEmail(const QString &email)
{
    const QStringList pieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    QString local = pieces.isEmpty() ? email : pieces.first();
    static const QRegularExpression separators(QStringLiteral("[._-]"));
    local.replace(separators, QStringLiteral(" "));
    QStringList words = local.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() > 2)
        words = words.mid(0, 2);
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    const QString name = words.join(QLatin1Char(' '));
    return name.isEmpty() ? email : name;
}

QString planLine(bool isPro, bool shouldShowUpgrade)
{
    if (isPro)
        return QStringLiteral("Pro plan");
    if (shouldShowUpgrade)
        return QStringLiteral("Free plan");
    return {};
}

} // namespace sidebarrules
