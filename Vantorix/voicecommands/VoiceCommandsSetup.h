#pragma once
// What voice commands need from the user, in one place for the settings
// page: the switch, the folder whose ".env" file may hold the Tallyform key,
// and whether a key is found now (the secret store's item, the environment's
// TALLYFORM_API_KEY or that file). The switch and the folder are the
// application settings' own; the key is only read, never written.

#include <QObject>
#include <QString>
#include <optional>

class AppSettings;
class OrvelIntentRouter;

class VoiceCommandsSetup : public QObject {
    Q_OBJECT
public:
    enum class KeyState { Checking, Found, Missing };

    struct Services {
        AppSettings &settings;
        OrvelIntentRouter &router;
        QString home;
    };

    explicit VoiceCommandsSetup(Services services, QObject *parent = nullptr);

    bool routingOn() const;
    void setRoutingOn(bool on);
    // The folder the key file is read from: the stored one, else the default.
    QString folder() const;
    // Stores the folder; blank (or the default itself) stores none.
    void setFolder(const QString &path);
    QString keyFile() const;
    KeyState keyState() const { return m_key; }
    // Whether command mode can start now.
    bool ready() const { return routingOn() && m_key == KeyState::Found; }
    // The text under the controls saying what is missing, in the user's words:
    // the keyring's terminal line first, then the file and the environment.
    QString status() const;
    // What the switch says while it is on but cannot work (no key).
    std::optional<QString> switchWarning() const;

    // Reads the key's sources again, off the GUI thread (the section asks
    // when it is made, so a launch reads nothing for it).
    void recheck();

Q_SIGNALS:
    void changed();

private:
    Services m_s;
    KeyState m_key = KeyState::Checking;
    quint64 m_check = 0;
};
