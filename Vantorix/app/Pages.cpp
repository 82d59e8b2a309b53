#include "app/Pages.h"

#include "app/AccountWiring.h"
#include "app/ChatViewsWiring.h"
#include "app/ContactsWiring.h"
#include "app/DictionaryPagesWiring.h"
#include "app/DictionaryWiring.h"
#include "app/HomeWiring.h"
#include "app/ListsWiring.h"
#include "app/MeetingsWiring.h"
#include "app/PlaybooksWiring.h"
#include "app/ScreenReaderWiring.h"
#include "app/SettingsWiring.h"
#include "app/TimeTrackingWiring.h"
#include "app/ShortcutsPageWiring.h"

namespace wiring {

// Adding a page: its entry in its feature's <X>Wiring.cpp and one line here.
DesktopPages applicationPages(PageParts &parts)
{
    DesktopPages pages;
    addAnalyticsPage(pages, parts);
    addChatPage(pages, parts);
    addContactsPage(pages, parts);
    addDictionaryPage(pages, parts);
    addEmployeeChatPage(pages, parts);
    addHistoryPage(pages, parts);
    addListsPage(pages, parts);
    addMeetingsPage(pages, parts);
    addPlaybooksPage(pages, parts);
    addRecordPage(pages, parts);
    addReaderPage(pages, parts);
    addSettingsPage(pages, parts);
    addShortcutsPage(pages, parts);
    addUpgradePage(pages, parts);
    addWorkflowsPage(pages, parts);
    return pages;
}

} // namespace wiring
