#pragma once
// What the sidebar lists and how it names things: the More group's pages by
// their developer switches, the row shown as selected, the area of a page,
// the name made from an e-mail address and the plan line.

#include "desktop/AppTab.h"
#include "desktop/WorkspaceArea.h"

#include <QList>
#include <QString>
#include <optional>

class UserDefaults;

namespace sidebarrules {

struct PageSwitches {
    bool record = false;
    bool reader = false;
    bool chat = false;
    bool contacts = false;
    bool lists = false;
    bool workspaceSwitcher = false;

    static PageSwitches read(const UserDefaults &defaults);
};

// Record, Reader, Chat, Contacts (staff only), Lists: those switched on.
QList<AppTab> moreTabs(const PageSwitches &switches, bool isStaff);
// The Transcribe area's fixed rows, Settings last.
const QList<AppTab> &transcribeRows();
// The row that shows as selected: Analytics reads as Home.
AppTab highlightedTab(AppTab selected);
WorkspaceArea areaFor(AppTab tab);
// The page an area's choice selects.
AppTab pageForArea(WorkspaceArea area);
// The Settings row's trailing hint: the key that opens it.
QString settingsHint();
// "ada.lovelace@x" → "Ada Lovelace": at most two words of the local part,
// split at ".", "_" and "-"; the whole address when nothing is left.
QString nameFromEmail(const QString &email);
// "Pro plan", "Free plan", or nothing while the plan is unknown.
QString planLine(bool isPro, bool shouldShowUpgrade);

} // namespace sidebarrules
