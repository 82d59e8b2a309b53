#pragma once
// Launch at login. On Linux the login item is an XDG autostart entry,
// "$XDG_CONFIG_HOME/autostart/vantorix.desktop".

#include <QString>
#include <QStringList>

class LoginItemService {
public:
    enum class Status { NotRegistered, Enabled, RequiresApproval, NotFound };
    virtual ~LoginItemService() = default;
    virtual Status status() const = 0;
    virtual bool registerItem() = 0; // false on error
    virtual bool unregisterItem() = 0; // false on error
    // Where the user approves login items (none on Linux: nothing to do).
    virtual void openSystemSettingsLoginItems() = 0;
};

class XdgAutostartLoginItem : public LoginItemService {
public:
    // executable empty: the running program. The entry starts it with the
    // arguments of this run (a run against a local server starts against it
    // again).
    explicit XdgAutostartLoginItem(QString executable = {}, QStringList arguments = {});
    void setCommand(QString executable, QStringList arguments);
    Status status() const override;
    bool registerItem() override;
    bool unregisterItem() override;
    void openSystemSettingsLoginItems() override {}

    static QString entryPath();
    // The desktop entry's Exec value for a program path (quoted and escaped).
    static QString execValue(const QString &program);

private:
    QString m_executable;
    QStringList m_arguments;
};

// A run whose settings outlive nothing (headless) registers no login item:
// never registered, and asking to register fails and says why in the log.
class NoLoginItem : public LoginItemService {
public:
    Status status() const override { return Status::NotRegistered; }
    bool registerItem() override;
    bool unregisterItem() override { return true; }
    void openSystemSettingsLoginItems() override {}
};
