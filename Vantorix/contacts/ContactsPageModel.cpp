#include "contacts/ContactsPageModel.h"

#include <QLocale>

#include <algorithm>

ContactsPageModel::ContactsPageModel(ContactsManager &manager, Actions actions, QObject *parent)
    : QObject(parent), m_manager(manager), m_actions(std::move(actions))
{
    for (auto signal :
         {&ContactsManager::contactsChanged, &ContactsManager::isLoadingChanged, &ContactsManager::hasPermissionChanged,
          &ContactsManager::isUploadingChanged, &ContactsManager::authorizationStatusChanged})
        connect(&m_manager, signal, this, &ContactsPageModel::changed);
}

void ContactsPageModel::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT changed();
}

void ContactsPageModel::setSearchText(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    Q_EMIT changed();
}

QString ContactsPageModel::placeholder() const
{
    return m_mode == Mode::Contacts ? QStringLiteral("Search contacts...") : QStringLiteral("Search calls...");
}

ContactsPageModel::Content ContactsPageModel::content() const
{
    if (m_mode == Mode::Calls)
        return m_search.isEmpty() ? Content::NoCalls : Content::CallSearch;
    // Until the first status is known the page waits rather than offering a
    // consent that may already have been given.
    if (m_manager.isLoading() || !m_manager.statusKnown())
        return Content::Spinner;
    if (m_manager.authorizationStatus() == ContactsManager::Status::NotDetermined)
        return Content::Import;
    if (!m_manager.hasPermission())
        return Content::AccessDisabled;
    if (!m_manager.searchContacts(m_search).isEmpty())
        return Content::Grid;
    return Content::NothingFound;
}

ContactsPageModel::EmptyState ContactsPageModel::emptyState() const
{
    EmptyState s;
    switch (content()) {
    case Content::NoCalls:
        s.symbol = QStringLiteral("phone.badge.clock");
        s.title = QStringLiteral("No Recent Calls Yet");
        s.message = QStringLiteral("Recent calls will appear here after Vantorix places or receives calls.");
        break;
    case Content::Import:
        s.symbol = QStringLiteral("person.crop.circle.badge.plus");
        s.title = QStringLiteral("Import Your Real Contacts");
        s.message = QStringLiteral("Allow access to your address book to show real people here and sync them to "
                                   "your account in the background.");
        s.button = QStringLiteral("Allow Contacts Access");
        s.prominentButton = true;
        break;
    case Content::AccessDisabled:
        s.symbol = QStringLiteral("person.crop.circle.badge.exclamationmark");
        s.title = QStringLiteral("Contacts Access Disabled");
        // Without an address book service there is no setting to turn on:
        // the page says so instead of sending the user to one.
        if (m_manager.authorizationStatus() == ContactsManager::Status::Restricted) {
            s.message = QStringLiteral("No address book is available on this computer to load real contacts from.");
        } else {
            s.message = QStringLiteral("Enable Contacts access in Settings to load real contacts into Vantorix.");
            s.button = QStringLiteral("Open Privacy Settings");
        }
        break;
    case Content::NothingFound:
        s.symbol = QStringLiteral("person.crop.circle.badge.questionmark");
        s.symbolSize = 64;
        if (m_search.isEmpty()) {
            s.title = QStringLiteral("No Contacts Found");
            s.message = QStringLiteral("No contacts were found in your address book.");
        } else {
            s.title = QStringLiteral("No matches found");
        }
        break;
    case Content::Spinner:
    case Content::Grid:
    case Content::CallSearch:
        break;
    }
    return s;
}

ContactsPageModel::SyncLine ContactsPageModel::syncLine() const
{
    SyncLine line;
    line.shown = m_mode == Mode::Contacts && m_manager.hasPermission();
    line.syncing = m_manager.isUploading();
    line.text = line.syncing ? QStringLiteral("Syncing contacts to your account...")
                             : QStringLiteral("Using contacts from your address book");
    if (!line.syncing && m_manager.notSent() > 0)
        line.text += QStringLiteral(" · %1 not synced (a name or number too long, or too many contacts)")
                         .arg(QLocale().toString(qint64(m_manager.notSent())));
    return line;
}

QList<ContactInfo> ContactsPageModel::visibleContacts() const
{
    return m_manager.searchContacts(m_search);
}

void ContactsPageModel::appeared()
{
    m_manager.refresh();
}

void ContactsPageModel::allowAccess()
{
    m_manager.requestPermission();
}

void ContactsPageModel::openPrivacySettings()
{
    if (m_actions.openPrivacySettings)
        m_actions.openPrivacySettings();
}

void ContactsPageModel::tapped(const ContactInfo &contact)
{
    if (m_actions.selectContact)
        m_actions.selectContact(contact);
}

void ContactsPageModel::callRequested(const ContactInfo &contact)
{
    const QStringList numbers = contact.phoneNumbers();
    if (numbers.isEmpty())
        return;
    m_manager.callPhoneNumber(numbers.first());
}

int ContactsPageModel::columnsFor(int pageWidth)
{
    const int available = pageWidth - 2 * kSidePadding;
    return std::max(1, (available + kCardSpacing) / (kMinimumCardWidth + kCardSpacing));
}

#include "moc_ContactsPageModel.cpp"
