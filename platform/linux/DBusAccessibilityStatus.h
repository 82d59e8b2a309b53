#pragma once
// The desktop's accessibility switch (org.a11y.Status's IsEnabled on the
// accessibility bus launcher, which follows the desktop's "toolkit
// accessibility" setting): read asynchronously at start and again on each
// change, so nothing on the GUI thread waits for the bus. Unknown (no
// launcher, no answer) counts as on.

#include <QObject>

#include <optional>

class DBusAccessibilityStatus : public QObject {
    Q_OBJECT
public:
    explicit DBusAccessibilityStatus(QObject *parent = nullptr);

    // False only when the launcher answered that accessibility is off.
    bool isOn() const { return m_enabled.value_or(true); }
    // Reads the switch again.
    void refresh();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    std::optional<bool> m_enabled;
};
