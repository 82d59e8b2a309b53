#pragma once
// The permissions pane of the settings page: the state of the four
// permissions, one card each, and the banner while a required one
// (microphone or typing into other applications) is missing. The statuses
// are read when the section comes on screen, when the application becomes
// active and at every poll of the permission help panel.

#include "account/PrivacyPane.h"

#include "platform/Clock.h"
#include "platform/Permissions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class NotificationCenter;

class PermissionsSectionModel : public QObject {
    Q_OBJECT
public:
    enum class Tint { Orange, Red, Green, Gray };
    enum class CardKind { Microphone, Contacts, Accessibility, Automation };

    struct Card {
        CardKind kind;
        QString icon;
        QString title;
        QString description;
        QString status;
        Tint tint;
        // "Enable" when the status is "Not Granted", else "Open Settings".
        bool offersEnable() const { return status == QLatin1String("Not Granted"); }
        QString buttonTitle() const
        {
            return offersEnable() ? QStringLiteral("Enable") : QStringLiteral("Open Settings");
        }
        QString accessibilityLabel() const;
        QString accessibilityIdentifier() const;
    };

    PermissionsSectionModel(Permissions &permissions, NotificationCenter &notifications, Scheduler &scheduler,
                            std::function<void(PrivacyPane)> showHelp, QObject *parent = nullptr);

    Permissions::Status microphoneStatus() const { return m_microphone; }
    Permissions::Status contactsStatus() const { return m_contacts; }
    bool accessibilityStatus() const { return m_accessibility; }
    std::optional<bool> automationStatus() const { return m_automation; }
    bool hasChecked() const { return m_hasChecked; }

    QStringList missing() const;
    bool bannerVisible() const { return m_hasChecked && !missing().isEmpty(); }
    QString bannerTitle() const;
    QString bannerSubtitle() const;
    QList<Card> cards() const;

    static QString statusText(Permissions::Status status);
    static Tint statusTint(Permissions::Status status);

    // How many contacts of the last sync the service did not get; the
    // contacts card says so, since granting access there starts the sync.
    // Call contactsSyncChanged() when the count changes.
    void setContactsNotSynced(std::function<qsizetype()> count) { m_contactsNotSynced = std::move(count); }
    void contactsSyncChanged() { Q_EMIT changed(); }
    // " · N not synced (…)", or empty when every contact was synced.
    static QString notSyncedText(qsizetype count);

    void refreshStatuses();
    void enable(CardKind card);
    void openSettings(CardKind card);
    void microphoneAccessAnswered(bool granted);
    void contactsAccessAnswered(bool granted);

Q_SIGNALS:
    void changed();

private:
    Permissions &m_permissions;
    Scheduler &m_scheduler;
    std::function<void(PrivacyPane)> m_showHelp;
    std::function<qsizetype()> m_contactsNotSynced;
    Permissions::Status m_microphone = Permissions::Status::NotDetermined;
    Permissions::Status m_contacts = Permissions::Status::NotDetermined;
    bool m_accessibility = false;
    std::optional<bool> m_automation;
    bool m_hasChecked = false;
};
