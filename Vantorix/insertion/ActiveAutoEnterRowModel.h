#pragma once
// The Auto Enter row of the tray popover: for the application in front before
// (and its site, in a browser) the choice off / this domain / the entire
// application, and the word-limit key of that destination.

#include <QObject>
#include <QString>

#include <optional>

class ActiveAutoEnterTarget;
class AppSettings;

class ActiveAutoEnterRowModel : public QObject {
    Q_OBJECT
public:
    enum Scope { Off = 0, ThisDomain = 1, EntireApplication = 2 };

    ActiveAutoEnterRowModel(ActiveAutoEnterTarget &target, AppSettings &settings, QObject *parent = nullptr);

    // The row shows only for an application with a name.
    bool isVisible() const;
    bool hasSite() const;
    std::optional<QString> site() const;
    // The site, or else the application's name.
    QString title() const;
    QString iconName() const;

    int scope() const;
    void setScope(int scope);
    std::optional<QString> limitKey() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> appName() const;

    ActiveAutoEnterTarget &m_target;
    AppSettings &m_settings;
};
