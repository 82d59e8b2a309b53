#include "account/PermissionsSectionModel.h"

#include "account/AccountSettings.h"

#include "platform/NotificationCenter.h"

#include <QLocale>
#include <QPointer>

QString PermissionsSectionModel::Card::accessibilityLabel() const
{
    return offersEnable() ? QStringLiteral("Enable ") + title
                          : QStringLiteral("Open ") + title + QStringLiteral(" settings");
}

QString PermissionsSectionModel::Card::accessibilityIdentifier() const
{
    return QStringLiteral("permission-") + title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

PermissionsSectionModel::PermissionsSectionModel(Permissions &permissions, NotificationCenter &notifications,
                                                 Scheduler &scheduler, std::function<void(PrivacyPane)> showHelp,
                                                 QObject *parent)
    : QObject(parent), m_permissions(permissions), m_scheduler(scheduler), m_showHelp(std::move(showHelp))
{
    notifications.observe(accountsettings::kPermissionsDidRefreshNotification, this, [this] { refreshStatuses(); });
    connect(&m_permissions, &Permissions::changed, this, [this] {
        if (m_hasChecked)
            refreshStatuses();
    });
}

QStringList PermissionsSectionModel::missing() const
{
    QStringList names;
    if (m_microphone != Permissions::Status::Authorized)
        names << QStringLiteral("Microphone");
    if (!m_accessibility)
        names << QStringLiteral("Accessibility");
    return names;
}

QString PermissionsSectionModel::bannerTitle() const
{
    const int count = int(missing().size());
    return count == 1 ? QStringLiteral("Vantorix is missing a permission")
                      : QStringLiteral("Vantorix is missing %1 permissions").arg(count);
}

QString PermissionsSectionModel::bannerSubtitle() const
{
    return QStringLiteral("Turn on ") + QLocale(QLocale::English).createSeparatedList(missing())
        + QStringLiteral(" below.");
}

QString PermissionsSectionModel::statusText(Permissions::Status status)
{
    switch (status) {
    case Permissions::Status::NotDetermined:
        return QStringLiteral("Not Granted");
    case Permissions::Status::Restricted:
        return QStringLiteral("Restricted");
    case Permissions::Status::Denied:
        return QStringLiteral("Denied");
    case Permissions::Status::Authorized:
        return QStringLiteral("Granted");
    default:
        return QStringLiteral("Unknown");
    }
}

PermissionsSectionModel::Tint PermissionsSectionModel::statusTint(Permissions::Status status)
{
    switch (status) {
    case Permissions::Status::NotDetermined:
        return Tint::Orange;
    case Permissions::Status::Restricted:
    case Permissions::Status::Denied:
        return Tint::Red;
    case Permissions::Status::Authorized:
        return Tint::Green;
    default:
        return Tint::Gray;
    }
}

QString PermissionsSectionModel::notSyncedText(qsizetype count)
{
    if (count <= 0)
        return {};
    return QStringLiteral(" · %1 not synced (a name or number too long, or too many contacts)")
        .arg(QLocale().toString(qint64(count)));
}

QList<PermissionsSectionModel::Card> PermissionsSectionModel::cards() const
{
    QList<Card> out;
    out.append({CardKind::Microphone, QStringLiteral("mic.fill"), QStringLiteral("Microphone Access"),
                QStringLiteral("Required for voice transcription"), statusText(m_microphone),
                statusTint(m_microphone)});
    // Restricted is how the desktop says it has no address book at all.
    if (m_contacts == Permissions::Status::Restricted)
        out.append({CardKind::Contacts, QStringLiteral("person.2.fill"), QStringLiteral("Contacts Access"),
                    QStringLiteral("This desktop has no address book, so no contacts are synced"),
                    QStringLiteral("Not on this desktop"), Tint::Gray});
    else
        out.append({CardKind::Contacts, QStringLiteral("person.2.fill"), QStringLiteral("Contacts Access"),
                    QStringLiteral("Required for AI calling features")
                        + (m_contacts == Permissions::Status::Authorized && m_contactsNotSynced
                               ? notSyncedText(m_contactsNotSynced())
                               : QString()),
                    statusText(m_contacts), statusTint(m_contacts)});
    out.append({CardKind::Accessibility, QStringLiteral("keyboard.fill"), QStringLiteral("Accessibility Access"),
                QStringLiteral("Required for clipboard auto-paste functionality"),
                m_accessibility ? QStringLiteral("Granted") : QStringLiteral("Not Granted"),
                m_accessibility ? Tint::Green : Tint::Orange});
    QString automation = QStringLiteral("Check in Settings");
    Tint automationTint = Tint::Orange;
    if (m_automation) {
        automation = *m_automation ? QStringLiteral("Granted") : QStringLiteral("Not Granted");
        automationTint = *m_automation ? Tint::Green : Tint::Orange;
    }
    out.append({CardKind::Automation, QStringLiteral("gearshape.2.fill"), QStringLiteral("Automation Access"),
                QStringLiteral("Required to type the text for you where an app does not take a paste"), automation,
                automationTint});
    return out;
}

void PermissionsSectionModel::refreshStatuses()
{
    m_microphone = m_permissions.microphoneStatus();
    m_contacts = m_permissions.contactsStatus();
    m_accessibility = m_permissions.accessibilityTrusted();
    m_automation = m_permissions.automationStatus();
    m_hasChecked = true;
    Q_EMIT changed();
}

void PermissionsSectionModel::enable(CardKind card)
{
    QPointer<PermissionsSectionModel> self(this);
    switch (card) {
    case CardKind::Microphone:
        m_permissions.requestMicrophoneAccess([self](bool granted) {
            if (self)
                self->microphoneAccessAnswered(granted);
        });
        break;
    case CardKind::Contacts:
        m_permissions.requestContactsAccess([self](bool granted) {
            if (self)
                self->contactsAccessAnswered(granted);
        });
        break;
    case CardKind::Accessibility:
        if (m_showHelp)
            m_showHelp(PrivacyPane::Accessibility);
        break;
    case CardKind::Automation:
        m_permissions.probeAutomation();
        m_scheduler.schedule(750, this, [self] {
            if (self)
                self->refreshStatuses();
        });
        break;
    }
}

void PermissionsSectionModel::openSettings(CardKind card)
{
    if (!m_showHelp)
        return;
    switch (card) {
    case CardKind::Microphone:
        m_showHelp(PrivacyPane::Microphone);
        break;
    case CardKind::Contacts:
        // Without an address book there is no setting to turn on.
        if (m_contacts != Permissions::Status::Restricted)
            m_showHelp(PrivacyPane::Contacts);
        break;
    case CardKind::Accessibility:
        m_showHelp(PrivacyPane::Accessibility);
        break;
    case CardKind::Automation:
        m_showHelp(PrivacyPane::Automation);
        break;
    }
}

void PermissionsSectionModel::microphoneAccessAnswered(bool)
{
    m_microphone = m_permissions.microphoneStatus();
    Q_EMIT changed();
}

void PermissionsSectionModel::contactsAccessAnswered(bool)
{
    m_contacts = m_permissions.contactsStatus();
    Q_EMIT changed();
}

#include "moc_PermissionsSectionModel.cpp"
