#pragma once
// The pages of the desktop window, in the sidebar's table order, with the
// stored raw value, the title the sidebar shows and the symbol names of a row.

#include <QList>
#include <QString>
#include <optional>

enum class AppTab {
    Home,
    Transcribe,
    Workflows,
    Reader,
    Chat,
    AIEmployee,
    Lists,
    History,
    Meetings,
    Analytics,
    Dictionary,
    Playbooks,
    Commands,
    Contacts,
    Settings,
    Upgrade,
};

namespace apptab {

const QList<AppTab> &allCases();
QString rawValue(AppTab tab);
// Exact, case-sensitive match of a raw value; any other text is no page.
std::optional<AppTab> fromRawValue(const QString &raw);
QString title(AppTab tab);
QString icon(AppTab tab);
QString selectedIcon(AppTab tab);

} // namespace apptab
